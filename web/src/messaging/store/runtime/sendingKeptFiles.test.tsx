import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ChatStoreProvider, useChatStore } from '../ChatStoreProvider';
import { conv } from '../fixtures.test-support';
import { failure, fakeDeps } from './fakes.test-support';
import { file, flush, revoked, SEND, serverCopy, signedInSender, useSendingFakes } from './sendingFakes.test-support';

const session = vi.hoisted(() => ({ token: 'tok-A' as string | null, signOut: () => undefined }));
vi.mock('../../../account/AuthProvider', () => ({ useAuth: () => session }));

useSendingFakes();

const videoMeta = () => ({ durationSec: 2, width: 0, height: 0, thumb: { file: file('video-thumb.jpg', 'image/jpeg'), width: 4, height: 3 } });

describe('kept files and previews', () => {
  it('are let go once the server has the message, not while it is pending or failed', async () => {
    const s = await signedInSender();
    let answer: (value: unknown) => void = () => undefined;
    s.fake.route(SEND, () => new Promise((resolve) => (answer = resolve)));
    s.actions.sendVideoMessage('c1', file('clip.mp4', 'video/mp4'), videoMeta());
    await flush();
    const copy = s.mine()[0]!;
    expect(revoked()).toEqual([]);
    answer(failure(500));
    await flush();
    expect(s.mine()[0]!.failed).toBe(true);
    expect(revoked()).toEqual([]);

    s.fake.route(SEND, (sent) => ({ message: serverCopy(sent.body as never, 1) }));
    s.actions.retryMessage('c1', copy.id);
    await flush();
    expect(revoked().sort()).toEqual([copy.video!.url, copy.video!.thumb!.url].sort());
    expect(s.mine()).toMatchObject([{ id: 's1', clientId: copy.clientId }]);
  });

  it('are let go when the live event brings the message even though the reply fails', async () => {
    const s = await signedInSender();
    let answer: (value: unknown) => void = () => undefined;
    s.fake.route(SEND, () => new Promise((resolve) => (answer = resolve)));
    s.actions.sendFileMessage('c1', file('a.txt', 'text/plain'));
    await flush();
    const copy = s.mine()[0]!;
    const server = serverCopy({ type: 'file', uploadId: 'up1', clientId: copy.clientId! }, 1);
    s.socket().emit({ type: 'message.new', message: server, conversation: conv('c1'), clientId: copy.clientId });
    s.runFrame();
    expect(revoked()).toEqual([copy.file!.url]);
    answer(failure(502));
    await flush();
    expect(s.mine()).toMatchObject([{ id: 's1' }]);
    expect(s.mine()[0]!.failed).toBeUndefined();
  });

  it('are let go when the failed message leaves the store with its conversation, or when the store stops', async () => {
    const s = await signedInSender();
    s.fake.route(SEND, () => failure(500));
    s.actions.sendFileMessage('c1', file('a.txt', 'text/plain'));
    s.actions.sendVoiceMessage('c2', file('v.webm', 'audio/webm'), 1);
    await flush();
    const [inC1] = s.mine();
    expect(revoked()).toEqual([]);
    s.socket().emit({ type: 'conversation.removed', conversationId: 'c1' });
    s.runFrame();
    expect(revoked()).toEqual([inC1!.file!.url]);
    s.controller.stop();
    expect(revoked()).toHaveLength(2);
    expect(revoked()[1]).toMatch(/^blob:v\.webm#/);
  });

  it('are let go when the provider unmounts', async () => {
    session.token = 'tok-A';
    const { deps } = fakeDeps();
    const s = await signedInSender();
    s.controller.stop();
    const wrapper = ({ children }: { children: ReactNode }) => <ChatStoreProvider deps={deps}>{children}</ChatStoreProvider>;
    const view = renderHook(() => useChatStore(), { wrapper });
    await act(async () => {
      await flush();
    });
    s.fake.route(SEND, () => failure(500));
    s.fake.route('POST /api/uploads', () => failure(500));
    act(() => view.result.current.sendImageMessage('c1', file('a.png', 'image/png')));
    await act(async () => {
      await flush();
    });
    const failed = view.result.current.messages.get('c1')!.toArray().filter((message) => message.failed);
    expect(failed).toHaveLength(1);
    const before = revoked().length;
    view.unmount();
    expect(revoked().slice(before)).toEqual([failed[0]!.image!.url]);
  });
});
