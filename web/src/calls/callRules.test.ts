import { describe, expect, it } from 'vitest';
import { callEndText, callViewReducer, INITIAL_CALL_VIEW, mediaFailureText, type CallView, type CallViewAction } from './callRules';

const PEER = { id: 'u2', name: '陈浩然', avatarColor: '#3370ff', online: true };

function run(...actions: CallViewAction[]): CallView {
  return actions.reduce(callViewReducer, INITIAL_CALL_VIEW);
}

describe('callEndText', () => {
  it.each([
    ['hangup', '通话已结束', '通话已结束'],
    ['declined', '对方已拒绝', '已拒绝'],
    ['canceled', '已取消', '对方已取消'],
    ['timeout', '对方无应答', '未接听'],
    ['failed', '通话中断', '通话中断'],
    ['busy', null, null],
    ['toString', null, null],
    [undefined, null, null],
  ])('%s reads %j to the caller and %j to the callee', (reason, caller, callee) => {
    expect(callEndText(reason, 'caller')).toBe(caller);
    expect(callEndText(reason, 'callee')).toBe(callee);
  });

  it('names the camera only for a video call', () => {
    expect(mediaFailureText('video')).toBe('无法访问摄像头或麦克风');
    expect(mediaFailureText('audio')).toBe('无法访问麦克风');
  });
});

describe('callViewReducer', () => {
  const ringOut: CallViewAction = { type: 'ringing', phase: 'outgoing', peer: PEER, kind: 'video' };
  const ringIn: CallViewAction = { type: 'ringing', phase: 'incoming', peer: PEER, kind: 'audio' };

  it.each<[string, CallViewAction[], Partial<CallView>]>([
    ['placing a call', [ringOut], { phase: 'outgoing', kind: 'video', peer: PEER }],
    ['an invitation', [ringIn], { phase: 'incoming', kind: 'audio' }],
    ['answered', [ringOut, { type: 'connected' }], { phase: 'active' }],
    ['hung up with a text', [ringOut, { type: 'connected' }, { type: 'ended', text: '通话已结束' }], { phase: 'ended', peer: null, kind: 'audio' }],
    ['declined without a text', [ringIn, { type: 'ended', text: null }], { phase: 'idle', toast: null }],
    ['"connected" does not revive an ended call', [ringOut, { type: 'ended', text: 'x' }, { type: 'connected' }], { phase: 'ended' }],
    ['a failed start keeps idle', [{ type: 'toast', text: '无法发起通话' }], { phase: 'idle' }],
    ['the clock runs only while active', [ringOut, { type: 'tick' }, { type: 'connected' }, { type: 'tick' }, { type: 'tick' }], { elapsed: 2 }],
    ['a relayed video call goes on as audio', [ringOut, { type: 'connected' }, { type: 'cameraOff', cameraOff: true }, { type: 'downgraded' }], { kind: 'audio', cameraOff: false, phase: 'active' }],
  ])('%s', (_name, actions, expected) => {
    expect(run(...actions)).toMatchObject(expected);
  });

  it('resets mute, camera and clock when a call ends', () => {
    const view = run(ringOut, { type: 'connected' }, { type: 'tick' }, { type: 'muted', muted: true }, { type: 'cameraOff', cameraOff: true });
    expect(callViewReducer(view, { type: 'ended', text: '通话中断' })).toMatchObject({ muted: false, cameraOff: false, elapsed: 0, kind: 'audio' });
  });

  it('a new call clears the end toast', () => {
    const ended = run(ringOut, { type: 'ended', text: '已取消' });
    expect(ended.toast?.text).toBe('已取消');
    expect(callViewReducer(ended, ringIn).toast).toBeNull();
  });

  it('the toast timer returns an ended call to idle, but only for its own toast', () => {
    const ended = run(ringOut, { type: 'ended', text: '已取消' });
    const seq = ended.toast!.seq;
    const replaced = callViewReducer(ended, { type: 'toast', text: '无法发起通话' });
    expect(callViewReducer(replaced, { type: 'toastExpired', seq })).toBe(replaced);
    expect(callViewReducer(ended, { type: 'toastExpired', seq })).toMatchObject({ phase: 'idle', toast: null });
  });

  it('an expiring toast leaves a call that is on alone', () => {
    const downgraded = run(ringOut, { type: 'connected' }, { type: 'downgraded' });
    expect(callViewReducer(downgraded, { type: 'toastExpired', seq: downgraded.toast!.seq })).toMatchObject({ phase: 'active', toast: null });
  });

  it('numbers toasts across calls so an old timer never matches a newer one', () => {
    const first = run({ type: 'toast', text: 'a' });
    const second = run({ type: 'toast', text: 'a' }, ringIn, { type: 'ended', text: 'b' });
    expect(second.toast!.seq).toBeGreaterThan(first.toast!.seq);
  });
});
