import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { deferred } from '../../deferred.test-support';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInStore, fakeChatStore } from '../../conversations/storeFakes.test-support';
import { ApiError, type User } from '../../messaging';
import type { ChatStoreValue } from '../../messaging/store';
import { NicknameDialog } from './NicknameDialog';
import { SAVE_FALLBACK_TEXT } from './profileRules';
import { SignatureDialog } from './SignatureDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);


const ME: User = { id: 'u_me', name: '林晓雨', avatarColor: '#3370ff', online: true, signature: '今天也要加油' };

let setName: ReturnType<typeof vi.fn<(text: string) => Promise<void>>>;
let setSignature: ReturnType<typeof vi.fn<(text: string) => Promise<void>>>;
let store: ChatStoreValue;
beforeEach(() => {
  setName = vi.fn(async () => undefined);
  setSignature = vi.fn(async () => undefined);
  store = fakeChatStore({ me: ME, setName, setSignature });
});
afterEach(cleanup);

const field = () => screen.getByRole('textbox') as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

const DIALOGS = [
  { kind: 'nickname', Dialog: NicknameDialog, title: '修改昵称', current: ME.name, save: () => setName },
  { kind: 'signature', Dialog: SignatureDialog, title: '个性签名', current: ME.signature, save: () => setSignature },
] as const;

describe.each(DIALOGS)('the $kind dialog', ({ Dialog, title, current, save }) => {
  it('opens with the current text, its counter and the field focused on the next tick', async () => {
    vi.useFakeTimers();
    try {
      renderInStore(<Dialog open onClose={vi.fn()} />, store);
      expect(screen.getByRole('dialog', { name: title })).toBeTruthy();
      expect(field().value).toBe(current);
      expect(screen.getByText(`${current?.length}/30`)).toBeTruthy();
      act(() => vi.runOnlyPendingTimers());
      expect(document.activeElement).toBe(field());
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps 30 of 31 characters and counts 30/30', () => {
    renderInStore(<Dialog open onClose={vi.fn()} />, store);
    type('字'.repeat(31));
    expect(field().value).toBe('字'.repeat(30));
    expect(screen.getByText('30/30')).toBeTruthy();
  });

  it('saves with Enter and closes; Enter while an input method composes saves nothing', async () => {
    const onClose = vi.fn();
    renderInStore(<Dialog open onClose={onClose} />, store);
    type('新的文字');
    fireEvent.keyDown(field(), { key: 'Enter', isComposing: true });
    fireEvent.keyDown(field(), { key: 'Enter', keyCode: 229 });
    expect(save()).not.toHaveBeenCalled();
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
    });
    expect(save()).toHaveBeenCalledExactlyOnceWith('新的文字');
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('while saving shows "保存中…", disables both buttons and cannot be closed', async () => {
    const pending = deferred();
    save().mockReturnValueOnce(pending.promise);
    const onClose = vi.fn();
    renderInStore(<Dialog open onClose={onClose} />, store);
    type('改一下');
    fireEvent.click(button('保存'));
    expect(button('保存中…').disabled).toBe(true);
    expect(button('取消').disabled).toBe(true);
    expect(button('关闭').disabled).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    expect(save()).toHaveBeenCalledOnce();
    await act(async () => pending.resolve());
    expect(onClose).toHaveBeenCalledOnce();
  });

  it.each([
    ['the failure message', new ApiError(400, 'INVALID', '昵称最多 20 个字'), '昵称最多 20 个字'],
    ['the fallback without one', new Error(''), SAVE_FALLBACK_TEXT],
  ])('a failure stays open and shows %s; typing clears it', async (_case, error, text) => {
    save().mockRejectedValueOnce(error);
    const onClose = vi.fn();
    renderInStore(<Dialog open onClose={onClose} />, store);
    type('再试试');
    await act(async () => fireEvent.click(button('保存')));
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(onClose).not.toHaveBeenCalled();
    expect(button('保存').disabled).toBe(false);
    type('再试试吧');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reopening refills the current text and clears the error', async () => {
    save().mockRejectedValueOnce(new Error('失败了'));
    const view = renderInStore(<Dialog open onClose={vi.fn()} />, store);
    type('半途');
    await act(async () => fireEvent.click(button('保存')));
    expect(screen.getByRole('alert')).toBeTruthy();
    view.rerender(<Dialog open={false} onClose={vi.fn()} />);
    view.rerender(<Dialog open onClose={vi.fn()} />);
    expect(field().value).toBe(current);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('rules of each text', () => {
  it('a blank nickname cannot be saved, by button or Enter', () => {
    renderInStore(<NicknameDialog open onClose={vi.fn()} />, store);
    type('   ');
    expect(button('保存').disabled).toBe(true);
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(setName).not.toHaveBeenCalled();
  });

  it('an empty signature is saved, which clears it', async () => {
    const onClose = vi.fn();
    renderInStore(<SignatureDialog open onClose={onClose} />, store);
    type('');
    expect(screen.getByText('0/30')).toBeTruthy();
    await act(async () => fireEvent.click(button('保存')));
    expect(setSignature).toHaveBeenCalledExactlyOnceWith('');
    expect(onClose).toHaveBeenCalledOnce();
  });
});
