// The user's own media in the room: microphone, camera and screen share (through the host's
// native capture, else the browser's display capture). Every request checks after its wait that
// the same room is still held and stops what it produced when not.

import { errorText, isShareCancel, type NativeShare } from '../screenShare';
import { mediaFailureText } from './mediaFailure';
import type { Mesh } from './mesh';
import type { RoomViewStore } from './roomView';

export interface MediaAccess {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  getDisplayMedia(constraints: DisplayMediaStreamOptions): Promise<MediaStream>;
}

export interface ShareAccess {
  nativeCaptureSupported(): boolean;
  /** Null when the host can capture (it answers the listing); else why it cannot. */
  hostCaptureRefusal(): Promise<string | null>;
  startNativeScreenShare(sourceId: string): Promise<NativeShare>;
  openShareOverlay(): void;
  closeShareOverlay(): void;
}

export interface LocalMediaDeps {
  media: MediaAccess;
  share: ShareAccess;
  newStream(tracks: MediaStreamTrack[]): MediaStream;
  mesh: Mesh;
  store: RoomViewStore;
  roomId(): string | null;
  camAllowed(): boolean;
  /** Records the microphone flag where the state broadcast reads it, and shows it. */
  setMicOn(on: boolean): void;
  broadcastState(): void;
}

function stopAll(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}

export class LocalMedia {
  mic: MediaStreamTrack | null = null;
  cam: MediaStreamTrack | null = null;
  screen: MediaStreamTrack | null = null;
  /** What the sharer's own tile plays: the share's self view, else the shared track itself. */
  private screenSelfView: MediaStreamTrack | null = null;
  private nativeShare: NativeShare | null = null;
  private micRequest: Promise<void> | null = null;
  private noticeSeq = 0;

  constructor(private readonly deps: LocalMediaDeps) {}

  private notify(text: string): void {
    this.noticeSeq += 1;
    this.deps.store.update({ notice: { text, seq: this.noticeSeq } });
  }

  /** One request at a time; a refusal leaves the microphone off. */
  async acquireMic(): Promise<void> {
    if (this.mic) return;
    if (this.micRequest) {
      await this.micRequest.catch(() => undefined);
      return;
    }
    const request = this.requestMic();
    this.micRequest = request;
    try {
      await request;
    } catch (error) {
      this.deps.setMicOn(false);
      if (this.deps.roomId() !== null) this.notify(mediaFailureText('无法打开麦克风', error));
    } finally {
      this.micRequest = null;
    }
  }

  private async requestMic(): Promise<void> {
    const stream = await this.deps.media.getUserMedia({ audio: true });
    const track = stream.getAudioTracks()[0];
    if (!track || this.deps.roomId() === null) {
      stopAll(stream);
      return;
    }
    track.enabled = true;
    this.mic = track;
    this.deps.setMicOn(true);
    this.deps.mesh.setTrack('audioSender', track);
    this.deps.broadcastState();
  }

  async toggleMic(): Promise<void> {
    if (!this.mic) {
      await this.acquireMic();
      return;
    }
    this.mic.enabled = !this.mic.enabled;
    this.deps.setMicOn(this.mic.enabled);
    this.deps.broadcastState();
  }

  /** Turns an enabled microphone off; true when it was on. */
  muteMic(): boolean {
    if (!this.mic?.enabled) return false;
    this.mic.enabled = false;
    this.deps.setMicOn(false);
    return true;
  }

  async toggleCamera(): Promise<void> {
    if (this.cam) {
      this.stopCamera();
      return;
    }
    if (!this.deps.camAllowed()) return;
    const roomId = this.deps.roomId();
    try {
      const stream = await this.deps.media.getUserMedia({ video: true });
      const track = stream.getVideoTracks()[0];
      const stale = roomId === null || this.deps.roomId() !== roomId || !this.deps.camAllowed() || this.cam !== null;
      if (!track || stale) {
        stopAll(stream);
        return;
      }
      this.cam = track;
      this.deps.store.update({ camOn: true });
      this.publishCamera();
    } catch (error) {
      this.deps.store.update({ camOn: false });
      if (this.deps.roomId() === roomId) this.notify(mediaFailureText('无法打开摄像头', error));
    }
  }

  stopCamera(): void {
    this.cam?.stop();
    this.cam = null;
    this.deps.store.update({ camOn: false });
    this.publishCamera();
  }

  private publishCamera(): void {
    this.deps.mesh.setTrack('camSender', this.cam);
    this.deps.store.update({ localCamStream: this.cam ? this.deps.newStream([this.cam]) : null });
  }

  async toggleScreen(): Promise<void> {
    if (this.deps.store.current().screenOn || this.screen) {
      this.stopShare();
      return;
    }
    if (!this.deps.share.nativeCaptureSupported()) {
      await this.startDisplayCapture();
      return;
    }
    const roomId = this.deps.roomId();
    const refusal = await this.deps.share.hostCaptureRefusal();
    if (roomId === null || this.deps.roomId() !== roomId) return;
    if (refusal === null) this.deps.store.update({ pickerOpen: true });
    else await this.startDisplayCapture(refusal);
  }

  /** A source chosen in the picker: the host's capture, else the browser's. */
  async shareSource(sourceId: string): Promise<void> {
    this.deps.store.update({ pickerOpen: false });
    const roomId = this.deps.roomId();
    if (roomId === null) return;
    this.nativeShare?.stop();
    this.nativeShare = null;
    let share: NativeShare;
    try {
      share = await this.deps.share.startNativeScreenShare(sourceId);
    } catch (error) {
      // The user's own choice in the desktop's dialog: nothing failed, and nothing else is tried.
      if (isShareCancel(error)) return;
      console.error('原生屏幕捕获失败，回退 getDisplayMedia:', errorText(error));
      if (this.deps.roomId() === roomId) await this.startDisplayCapture(error);
      return;
    }
    if (this.deps.roomId() !== roomId) {
      share.stop();
      return;
    }
    this.nativeShare = share;
    // A shared window that closes ends the share, as the browser's own stop control does.
    void share.ended.then(() => {
      if (this.nativeShare === share) this.stopShare();
    });
    this.holdScreen(share.track, share.selfView);
  }

  /** The browser's display capture; `nativeRefusal` is why the host's capture was not used. */
  async startDisplayCapture(nativeRefusal?: unknown): Promise<void> {
    const roomId = this.deps.roomId();
    try {
      const stream = await this.deps.media.getDisplayMedia({ video: true, audio: false });
      const track = stream.getVideoTracks()[0];
      if (!track || roomId === null || this.deps.roomId() !== roomId) {
        stopAll(stream);
        return;
      }
      // The browser's own stop control ends the track.
      track.addEventListener('ended', () => {
        if (this.screen === track) this.stopShare();
      });
      this.holdScreen(track);
    } catch (error) {
      console.error('getDisplayMedia 共享失败:', errorText(error));
      this.deps.store.update({ screenOn: false });
      if (roomId !== null && this.deps.roomId() === roomId) {
        const reasons = nativeRefusal === undefined ? [error] : [nativeRefusal, error];
        this.notify(mediaFailureText('无法共享屏幕', ...reasons));
      }
    }
  }

  private holdScreen(track: MediaStreamTrack, selfView?: MediaStreamTrack): void {
    this.screen = track;
    this.screenSelfView = selfView ?? null;
    this.deps.store.update({ screenOn: true });
    this.publishScreen();
    this.deps.share.openShareOverlay();
  }

  stopShare(): void {
    this.nativeShare?.stop();
    this.nativeShare = null;
    this.deps.share.closeShareOverlay();
    this.screen?.stop();
    this.screen = null;
    this.screenSelfView = null;
    this.deps.store.update({ screenOn: false });
    this.publishScreen();
  }

  private publishScreen(): void {
    this.deps.mesh.setTrack('screenSender', this.screen);
    const shown = this.screenSelfView ?? this.screen;
    this.deps.store.update({ localScreenStream: shown ? this.deps.newStream([shown]) : null });
  }

  /** Stops every local track and the native share; the peers are closed by the caller. */
  releaseAll(): void {
    for (const track of [this.mic, this.cam, this.screen]) track?.stop();
    this.mic = null;
    this.cam = null;
    this.screen = null;
    this.screenSelfView = null;
    this.nativeShare?.stop();
    this.nativeShare = null;
    this.deps.share.closeShareOverlay();
    this.deps.setMicOn(false);
    this.deps.store.update({ localCamStream: null, localScreenStream: null, camOn: false, screenOn: false, notice: null });
  }
}
