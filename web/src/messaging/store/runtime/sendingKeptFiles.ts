// The files of messages being sent and their local preview addresses. A file is kept from the
// send until the server has the message, and after a failure for a retry. It is let go, with
// its previews, when the message is confirmed (by the reply or by the live event), when the
// message leaves the list (its conversation removed, a reload), and when the store goes away.

import type { VideoMeta } from '../actionTypes';
import type { ChatStore } from '../chatStore';
import { isPendingOrFailed } from '../messageList';
import { messagesOf, type ChatState } from '../state';

/** A copy of the composer's facts, later also the id of the uploaded thumbnail. */
export interface KeptVideoMeta extends VideoMeta {
  thumbUploadId?: string;
}

export interface KeptSend {
  convId: string;
  file: File;
  video: KeptVideoMeta | null;
  previewUrl: string;
  thumbPreviewUrl: string | null;
  /** The pending copy was added; before that (an image being measured) nothing is let go. */
  shown: boolean;
}

export interface KeptFiles {
  keep(clientId: string, convId: string, file: File, video?: VideoMeta): KeptSend;
  get(clientId: string): KeptSend | undefined;
  release(clientId: string): void;
  releaseAll(): void;
}

export function createKeptFiles(store: ChatStore): KeptFiles {
  const kept = new Map<string, KeptSend>();
  let seenMessages: ChatState['messages'] | null = null;

  function release(clientId: string): void {
    const entry = kept.get(clientId);
    if (!entry) return;
    kept.delete(clientId);
    URL.revokeObjectURL(entry.previewUrl);
    if (entry.thumbPreviewUrl !== null) URL.revokeObjectURL(entry.thumbPreviewUrl);
  }

  function stillUnsent(state: ChatState, clientId: string, entry: KeptSend): boolean {
    return messagesOf(state, entry.convId).withClientId(clientId).some(isPendingOrFailed);
  }

  store.subscribe(() => {
    const state = store.getState();
    if (kept.size === 0 || state.messages === seenMessages) return;
    seenMessages = state.messages;
    for (const [clientId, entry] of [...kept]) {
      if (entry.shown && !stillUnsent(state, clientId, entry)) release(clientId);
    }
  });

  return {
    keep(clientId, convId, file, video) {
      const entry: KeptSend = {
        convId,
        file,
        video: video ? { ...video } : null,
        previewUrl: URL.createObjectURL(file),
        thumbPreviewUrl: video?.thumb ? URL.createObjectURL(video.thumb.file) : null,
        shown: false,
      };
      kept.set(clientId, entry);
      return entry;
    },
    get: (clientId) => kept.get(clientId),
    release,
    releaseAll() {
      for (const clientId of [...kept.keys()]) release(clientId);
    },
  };
}
