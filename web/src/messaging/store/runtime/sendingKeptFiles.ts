// The files of messages being sent and their local preview addresses, by client id. A file is
// kept from the send until the server has the message, and after a failure for a retry. It is
// let go, with its previews, when the message is confirmed (by the reply or by the live event),
// when the message leaves the list (its conversation removed, a reload), and when the store goes away.

import type { VideoMeta } from '../actionTypes';
import type { ChatStore } from '../chatStore';
import { isPendingOrFailed } from '../messageList';
import { messagesOf, type ChatState } from '../state';

/** A copy of the composer's facts, later also the id of the uploaded thumbnail. */
export interface PendingVideoMeta extends VideoMeta {
  thumbUploadId?: string;
}

export interface PendingFile {
  convId: string;
  file: File;
  /** The pending copy was added; before that (an image being measured) nothing is let go. */
  shown: boolean;
}

export interface KeptFiles {
  readonly pendingFiles: ReadonlyMap<string, PendingFile>;
  readonly pendingVideoMeta: ReadonlyMap<string, PendingVideoMeta>;
  /** Keyed by the client id, and by `thumbKey` of it for a video's thumbnail. */
  readonly previewUrls: ReadonlyMap<string, string>;
  /** Keeps the file (and a video's facts) and makes its previews. */
  keep(clientId: string, convId: string, file: File, video?: VideoMeta): PendingFile;
  release(clientId: string): void;
  releaseAll(): void;
}

export function thumbKey(clientId: string): string {
  return `${clientId}:thumb`;
}

export function createKeptFiles(store: ChatStore): KeptFiles {
  const pendingFiles = new Map<string, PendingFile>();
  const pendingVideoMeta = new Map<string, PendingVideoMeta>();
  const previewUrls = new Map<string, string>();
  let seenMessages: ChatState['messages'] | null = null;

  function releasePreview(key: string): void {
    const url = previewUrls.get(key);
    if (url === undefined) return;
    previewUrls.delete(key);
    URL.revokeObjectURL(url);
  }

  function release(clientId: string): void {
    if (!pendingFiles.delete(clientId)) return;
    pendingVideoMeta.delete(clientId);
    releasePreview(clientId);
    releasePreview(thumbKey(clientId));
  }

  function stillUnsent(state: ChatState, clientId: string, entry: PendingFile): boolean {
    return messagesOf(state, entry.convId).withClientId(clientId).some(isPendingOrFailed);
  }

  store.subscribe(() => {
    const state = store.getState();
    if (pendingFiles.size === 0 || state.messages === seenMessages) return;
    seenMessages = state.messages;
    for (const [clientId, entry] of [...pendingFiles]) {
      if (entry.shown && !stillUnsent(state, clientId, entry)) release(clientId);
    }
  });

  return {
    pendingFiles,
    pendingVideoMeta,
    previewUrls,
    keep(clientId, convId, file, video) {
      const entry: PendingFile = { convId, file, shown: false };
      pendingFiles.set(clientId, entry);
      previewUrls.set(clientId, URL.createObjectURL(file));
      if (video) pendingVideoMeta.set(clientId, { ...video });
      if (video?.thumb) previewUrls.set(thumbKey(clientId), URL.createObjectURL(video.thumb.file));
      return entry;
    },
    release,
    releaseAll() {
      for (const clientId of [...pendingFiles.keys()]) release(clientId);
    },
  };
}
