// One signed-in session's chat store with all its actions. Created with the session's token
// and never rebound; `start` runs the first load and the socket, `stop` cancels that run
// (a later `start` begins a fresh one, as React's development double mount does).

import { serverNow } from '../../api';
import type { WsEventListener } from '../../events';
import { createSocket } from '../../socket';
import { refreshAllAvatars } from '../../../account/avatar/avatarCaches';
import { settings } from '../../../settings';
import type { ContactActions, MessageActions, SendErrorListener } from '../actionTypes';
import { createChatStore, type ChatStore } from '../chatStore';
import { createBlockActions } from './blocks';
import { nextFrame } from './frame';
import { createContactActions } from './contacts';
import { createLiveEvents } from './liveEvents';
import { createLoaders } from './loaders';
import { createReading, type ReadingActions } from './reading';
import { createRuntime, newRun, SEND_UPLOAD_MIN_BYTES_PER_SECOND, type ChatDeps, type ChatSession } from './runtime';
import { createSending } from './sending';
import { createSettle } from './settle';
import { createStartup } from './startup';

export interface StoreActions extends ReadingActions, MessageActions, ContactActions {
  /** Listeners see every live event before the store acts on it; returns the unsubscribe. */
  onWsEvent(listener: WsEventListener): () => void;
  /** Reloads the lists (and the open conversation's newest page); nothing before the first start. */
  refreshAll(): Promise<void>;
}

export interface ChatController {
  store: ChatStore;
  actions: StoreActions;
  start(): void;
  stop(): void;
}

export const defaultChatDeps: ChatDeps = {
  createSocket,
  refreshAllAvatars,
  // Pending copies and optimistic pins are stamped on the server's clock, like the records they stand for.
  now: serverNow,
  sendDeadline: { replyMs: settings.sendDeadlineMs, uploadBytesPerSecond: SEND_UPLOAD_MIN_BYTES_PER_SECOND },
  nextFrame,
};

export function createChatController(session: ChatSession, deps: ChatDeps = defaultChatDeps): ChatController {
  const store = createChatStore();
  const runtime = createRuntime(store, session, deps);
  const settle = createSettle(runtime);
  const loaders = createLoaders(runtime, settle);
  const blocks = createBlockActions(runtime, settle);
  const reading = createReading(runtime);
  const sendErrorListeners = new Set<SendErrorListener>();
  const sending = createSending(runtime, sendErrorListeners);
  let refresh: (() => Promise<void>) | null = null;

  const handleLiveEvent = createLiveEvents(runtime, {
    refreshStore: () => startup.refreshStore(),
    resetToLatest: reading.actions.resetToLatest,
    loadMembers: loaders.loadMembers,
  });
  const startup = createStartup(runtime, blocks.loadBlocks, handleLiveEvent);

  const actions: StoreActions = {
    ...reading.actions,
    ...loaders,
    ...blocks,
    ...createContactActions(runtime, settle, reading.actions.selectConversation),
    ...sending.actions,
    onWsEvent(listener) {
      runtime.eventListeners.add(listener);
      return () => {
        runtime.eventListeners.delete(listener);
      };
    },
    onSendError(listener) {
      sendErrorListeners.add(listener);
      return () => {
        sendErrorListeners.delete(listener);
      };
    },
    refreshAll: () => (refresh ? refresh() : Promise.resolve()),
  };

  return {
    store,
    actions,
    start() {
      if (runtime.run.started || runtime.run.cancelled) runtime.run = newRun();
      const run = runtime.run;
      run.started = true;
      refresh = startup.refreshStore;
      void startup.bootstrapStore(run);
    },
    stop() {
      startup.cancel(runtime.run);
      sending.dispose();
      refresh = null;
    },
  };
}
