// The rendered state of a call and how it changes, kept free of media and timers so every
// transition can be checked on its own.

import type { CallKind } from '../messaging/api';

export type CallPhase = 'idle' | 'incoming' | 'outgoing' | 'active' | 'ended';
export type CallRole = 'caller' | 'callee';

/** The call this client is part of; its absence is the one test of "no call". */
export interface ActiveCall {
  callId: string;
  conversationId: string;
  peerId: string;
  role: CallRole;
  kind: CallKind;
}

export interface CallPeer {
  id: string;
  name: string;
  /** The peer's own name when the store knows them; `name` may be a remark. */
  realName?: string;
  avatarColor: string;
  online?: boolean;
}

export interface CallToast {
  text: string;
  /** Tells one toast from the next with the same text, so a late timer clears only its own. */
  seq: number;
}

export interface CallView {
  phase: CallPhase;
  peer: CallPeer | null;
  muted: boolean;
  kind: CallKind;
  cameraOff: boolean;
  elapsed: number;
  toast: CallToast | null;
  /** How many toasts were shown so far. */
  toastCount: number;
}

export const CALL_TOAST_MS = 2600;
export const ELAPSED_TICK_MS = 1000;
export const VIDEO_MAX_BITRATE = 800_000;

export const CALL_TEXTS = {
  ended: '通话已结束',
  canceled: '已取消',
  interrupted: '通话中断',
  connectFailed: '通话连接失败',
  startFailed: '无法发起通话',
  noMicrophone: '无法访问麦克风',
  noCameraOrMicrophone: '无法访问摄像头或麦克风',
  downgraded: '当前网络不支持视频，已转为语音通话',
} as const;

export const INITIAL_CALL_VIEW: CallView = {
  phase: 'idle',
  peer: null,
  muted: false,
  kind: 'audio',
  cameraOff: false,
  elapsed: 0,
  toast: null,
  toastCount: 0,
};

const END_TEXTS: Record<string, Record<CallRole, string>> = {
  hangup: { caller: '通话已结束', callee: '通话已结束' },
  declined: { caller: '对方已拒绝', callee: '已拒绝' },
  canceled: { caller: '已取消', callee: '对方已取消' },
  timeout: { caller: '对方无应答', callee: '未接听' },
  failed: { caller: '通话中断', callee: '通话中断' },
};

/** What the server's reason for ending a call reads as on this side; null shows nothing. */
export function callEndText(reason: unknown, role: CallRole): string | null {
  if (typeof reason !== 'string' || !Object.hasOwn(END_TEXTS, reason)) return null;
  return END_TEXTS[reason]![role];
}

export function mediaFailureText(kind: CallKind): string {
  return kind === 'video' ? CALL_TEXTS.noCameraOrMicrophone : CALL_TEXTS.noMicrophone;
}

export type CallViewAction =
  | { type: 'ringing'; phase: 'incoming' | 'outgoing'; peer: CallPeer; kind: CallKind }
  | { type: 'connected' }
  | { type: 'ended'; text: string | null }
  | { type: 'toast'; text: string }
  | { type: 'toastExpired'; seq: number }
  | { type: 'tick' }
  | { type: 'muted'; muted: boolean }
  | { type: 'cameraOff'; cameraOff: boolean }
  | { type: 'downgraded' };

export function callViewReducer(view: CallView, action: CallViewAction): CallView {
  switch (action.type) {
    case 'ringing':
      return { ...INITIAL_CALL_VIEW, phase: action.phase, peer: action.peer, kind: action.kind, toastCount: view.toastCount };
    case 'connected':
      return view.phase === 'incoming' || view.phase === 'outgoing' ? { ...view, phase: 'active' } : view;
    case 'ended': {
      const reset: CallView = { ...INITIAL_CALL_VIEW, toast: view.toast, toastCount: view.toastCount };
      return action.text === null ? reset : nextToast({ ...reset, phase: 'ended' }, action.text);
    }
    case 'toast':
      return nextToast(view, action.text);
    case 'toastExpired':
      if (view.toast?.seq !== action.seq) return view;
      return { ...view, toast: null, phase: view.phase === 'ended' ? 'idle' : view.phase };
    case 'tick':
      return view.phase === 'active' ? { ...view, elapsed: view.elapsed + 1 } : view;
    case 'muted':
      return { ...view, muted: action.muted };
    case 'cameraOff':
      return { ...view, cameraOff: action.cameraOff };
    case 'downgraded':
      return nextToast({ ...view, kind: 'audio', cameraOff: false }, CALL_TEXTS.downgraded);
  }
}

/** Replaces any toast; its number grows across the session so a late timer never clears a newer one. */
function nextToast(view: CallView, text: string): CallView {
  const seq = view.toastCount + 1;
  return { ...view, toast: { text, seq }, toastCount: seq };
}
