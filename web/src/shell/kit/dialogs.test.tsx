import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { StrictMode, useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';
import { Modal } from './Modal';
import { finishExits, motionStub, pendingExits, resetMotionStub } from './motionStub.test-support';

vi.mock('../../theme/motion', async () => (await import('./motionStub.test-support')).motionStub);

beforeEach(resetMotionStub);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function overlay(): Element {
  const el = document.querySelector('.afd-overlay');
  if (!el) throw new Error('no overlay');
  return el;
}

function pressEscape() {
  fireEvent.keyDown(document, { key: 'Escape' });
}

describe('Modal', () => {
  it('renders an accessible dialog into the body and moves the focus in and back', () => {
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            打开
          </button>
          <Modal open={open} title="管理侧边栏" onClose={() => setOpen(false)} cardClassName="sidebar-card">
            <div className="afd-body">内容</div>
          </Modal>
        </>
      );
    }
    const view = render(<Page />);
    const opener = screen.getByText('打开');
    opener.focus();
    fireEvent.click(opener);

    const dialog = screen.getByRole('dialog', { name: '管理侧边栏' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.className).toBe('afd-card sidebar-card');
    expect(dialog.parentElement?.parentElement).toBe(document.body);
    expect(view.container.contains(dialog)).toBe(false);
    expect(dialog.querySelector('.afd-head .afd-title')?.textContent).toBe('管理侧边栏');
    expect(document.activeElement).toBe(dialog);
    expect(motionStub.fadeIn).toHaveBeenCalledWith(overlay(), { overwrite: true });
    expect(motionStub.popIn).toHaveBeenCalledWith(dialog);

    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(document.activeElement).toBe(opener);
  });

  it('gives the focus back when it is removed while open', () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { unmount } = render(<Modal open title="个人资料" onClose={() => {}} />);
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it('keeps focus that a child took on opening', () => {
    render(
      <Modal open title="修改昵称" onClose={() => {}}>
        <input autoFocus aria-label="昵称" />
      </Modal>,
    );
    expect(document.activeElement).toBe(screen.getByLabelText('昵称'));
  });

  it.each([
    ['the first text field', <input key="name" aria-label="目标" />, <textarea key="note" aria-label="备注" />],
    ['an enabled field after a disabled one', <input key="code" disabled aria-label="群码" />, <input key="x" aria-label="目标" />],
    ['a search field after a checkbox and a file input', <input key="c" type="checkbox" aria-label="全选" />, <input key="s" type="search" aria-label="目标" />],
    ['a text area', <input key="f" type="file" hidden aria-label="文件" />, <textarea key="t" aria-label="目标" />],
  ])('opens with the keyboard in %s', (_name, first, second) => {
    render(
      <Modal open title="发起群聊" onClose={() => {}}>
        {first}
        {second}
      </Modal>,
    );
    expect(document.activeElement).toBe(screen.getByLabelText('目标'));
  });

  it('closes on the overlay, the close button and Escape, but not on a press inside the card', () => {
    const onClose = vi.fn();
    render(
      <Modal open title="我的收藏" onClose={onClose} ariaLabel="收藏">
        <p>正文</p>
      </Modal>,
    );
    expect(screen.getByRole('dialog', { name: '收藏' })).toBeTruthy();
    fireEvent.mouseDown(screen.getByText('正文'));
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.mouseDown(overlay());
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    pressEscape();
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('ignores every closing path while it cannot close', () => {
    const onClose = vi.fn();
    render(<Modal open title="更换头像" onClose={onClose} canClose={false} />);
    fireEvent.mouseDown(overlay());
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    pressEscape();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: '关闭' }).disabled).toBe(true);
  });

  it('stays mounted through its exit animation and unmounts when the card has popped out', () => {
    const { rerender } = render(<Modal open title="群二维码" onClose={() => {}} />);
    rerender(<Modal open={false} title="群二维码" onClose={() => {}} />);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(motionStub.fadeOut).toHaveBeenCalledWith(overlay(), expect.any(Function));
    expect(motionStub.popOut).toHaveBeenCalledWith(screen.getByRole('dialog'), expect.any(Function));

    act(finishExits);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('unmounts after 600 ms when the exit animation never ends', () => {
    vi.useFakeTimers();
    const { rerender } = render(<Modal open title="转发到" onClose={() => {}} />);
    rerender(<Modal open={false} title="转发到" onClose={() => {}} />);
    act(() => vi.advanceTimersByTime(599));
    expect(screen.queryByRole('dialog')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a closing dialog no longer reacts, and reopening it plays the entry again', () => {
    const onClose = vi.fn();
    const { rerender } = render(<Modal open title="聊天记录" onClose={onClose} />);
    rerender(<Modal open={false} title="聊天记录" onClose={onClose} />);
    fireEvent.mouseDown(overlay());
    pressEscape();
    expect(onClose).not.toHaveBeenCalled();

    motionStub.popIn.mockClear();
    rerender(<Modal open title="聊天记录" onClose={onClose} />);
    expect(motionStub.popIn).toHaveBeenCalledOnce();
    act(finishExits);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});

describe('ConfirmDialog', () => {
  function Confirm(props: Partial<Parameters<typeof ConfirmDialog>[0]>) {
    return (
      <ConfirmDialog
        open
        title="删除好友"
        message="确定删除吗？"
        onConfirm={() => {}}
        onClose={() => {}}
        {...props}
      />
    );
  }

  it('shows the message, the buttons and the default label', () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    render(<Confirm onConfirm={onConfirm} onClose={onClose} />);
    expect(screen.getByRole('dialog', { name: '删除好友' }).classList.contains('confirm-card')).toBe(true);
    expect(document.querySelector('.confirm-text')?.textContent).toBe('确定删除吗？');
    expect(document.querySelector('.confirm-error')).toBeNull();
    const confirm = screen.getByRole('button', { name: '确定' });
    expect(confirm.className).toBe('btn-primary');
    fireEvent.click(confirm);
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('in the danger style with an error line', () => {
    render(<Confirm danger confirmLabel="删除" error="删除失败" />);
    expect(screen.getByRole('button', { name: '删除' }).className).toBe('confirm-danger-btn');
    expect(document.querySelector('.confirm-error')?.textContent).toBe('删除失败');
  });

  it('while busy: "处理中…", both buttons disabled, and nothing closes it', () => {
    const onClose = vi.fn();
    render(<Confirm busy confirmLabel="删除" onClose={onClose} />);
    const busyButton = screen.getByRole<HTMLButtonElement>('button', { name: '处理中…' });
    const cancel = screen.getByRole<HTMLButtonElement>('button', { name: '取消' });
    expect([busyButton.disabled, cancel.disabled]).toEqual([true, true]);
    pressEscape();
    fireEvent.mouseDown(overlay());
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    { mode: 'normal', Wrapper: ({ children }: { children: ReactNode }) => <>{children}</> },
    { mode: 'strict', Wrapper: StrictMode },
  ])('over a dialog ($mode mode): Escape closes the confirmation first, then the dialog', ({ Wrapper }) => {
    const closed: string[] = [];
    function Stack({ busy = false }: { busy?: boolean }) {
      const [dialog, setDialog] = useState(true);
      const [confirm, setConfirm] = useState(true);
      return (
        <Modal
          open={dialog}
          title="群设置"
          onClose={() => {
            closed.push('dialog');
            setDialog(false);
          }}
        >
          <ConfirmDialog
            open={confirm}
            busy={busy}
            title="解散群聊"
            message="确定解散吗？"
            onConfirm={() => {}}
            onClose={() => {
              closed.push('confirm');
              setConfirm(false);
            }}
          />
        </Modal>
      );
    }
    const { rerender } = render(<Stack busy />, { wrapper: Wrapper });
    pressEscape();
    expect(closed).toEqual([]);

    rerender(<Stack />);
    fireEvent.mouseDown(screen.getByRole('dialog', { name: '解散群聊' }).parentElement!);
    expect(closed).toEqual(['confirm']);
    pressEscape();
    expect(closed).toEqual(['confirm', 'dialog']);
    expect(pendingExits.length).toBeGreaterThan(0);
  });
});
