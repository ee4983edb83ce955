import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDismiss } from '../../shell/kit';
import { finishExits, resetMotionStub } from '../../shell/kit/motionStub.test-support';
import { MessageComposer, type MessageComposerProps } from './MessageComposer';
import type { VideoProbe } from './probeVideo';

vi.mock('../../theme/motion', async () => (await import('../../shell/kit/motionStub.test-support')).motionStub);

const probeVideo = vi.fn<(file: File) => Promise<VideoProbe>>();
vi.mock('./probeVideo', () => ({ probeVideo: (file: File) => probeVideo(file) }));

const MEMBERS = [
  { id: 'u1', name: '张三', avatarColor: 'var(--avatar-blue)' },
  { id: 'u2', name: '李四', avatarColor: 'var(--avatar-red)' },
  { id: 'u3', name: 'Alice', avatarColor: 'var(--avatar-green)' },
];

let frames: FrameRequestCallback[];

beforeEach(() => {
  resetMotionStub();
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  probeVideo.mockReset();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function flushFrames() {
  act(() => {
    for (const callback of frames.splice(0)) callback(0);
  });
}

type Overrides = Partial<MessageComposerProps>;

/** The page around the composer: it keeps the draft and clears it after a send. */
function renderComposer(overrides: Overrides & { drafts?: Record<string, string> } = {}) {
  const calls = {
    onSend: vi.fn(),
    onSendImage: vi.fn(),
    onSendFile: vi.fn(),
    onCancelReply: vi.fn(),
    onPickMention: vi.fn(),
    onVideoError: vi.fn(),
    onSendVideo: vi.fn(),
  };
  let setConv: (convId: string) => void = () => {};
  function Page({ drafts: initialDrafts = {}, ...props }: Overrides & { drafts?: Record<string, string> }) {
    const [drafts, setDrafts] = useState(initialDrafts);
    const [convId, setConvId] = useState('c1');
    setConv = setConvId;
    const setDraft = (text: string) => setDrafts((held) => ({ ...held, [convId]: text }));
    return (
      <MessageComposer
        convId={convId}
        value={drafts[convId] ?? ''}
        onChange={setDraft}
        {...calls}
        onSend={(text) => {
          calls.onSend(text);
          setDraft('');
        }}
        {...props}
      />
    );
  }
  const view = render(<Page {...overrides} />);
  const area = () => view.container.querySelector('textarea') as HTMLTextAreaElement;
  const renderWith = (next: Overrides) => view.rerender(<Page {...overrides} {...next} />);
  return { ...view, calls, area, renderWith, switchConversation: (id: string) => act(() => setConv(id)) };
}

function type(area: HTMLTextAreaElement, text: string, caret = text.length) {
  fireEvent.change(area, { target: { value: text, selectionStart: caret, selectionEnd: caret } });
}

function mentionRows(): string[] {
  return screen.queryAllByRole('option').map((row) => row.lastElementChild?.textContent ?? '');
}

describe('MessageComposer text area', () => {
  it('sends the trimmed text on Enter and starts afresh', () => {
    const { area, calls } = renderComposer();
    type(area(), '  你好  ');
    expect(screen.getByRole('button', { name: '发送' }).className).toContain('ready');
    const allowed = fireEvent.keyDown(area(), { key: 'Enter' });
    expect(allowed).toBe(false);
    expect(calls.onSend).toHaveBeenCalledWith('你好');
    expect(area().value).toBe('');
  });

  it.each([
    ['Shift+Enter (a line break)', 'hi', { key: 'Enter', shiftKey: true }, true],
    ['Enter during input-method composition', 'ni', { key: 'Enter', isComposing: true }, true],
    ['Enter reported as key 229 by an input method', 'ni', { key: 'Enter', keyCode: 229 }, true],
    ['Enter on a text of spaces only', '   ', { key: 'Enter' }, false],
  ])('does not send on %s', (_case, text, key, defaultAllowed) => {
    const { area, calls } = renderComposer();
    type(area(), text);
    expect(fireEvent.keyDown(area(), key)).toBe(defaultAllowed);
    expect(calls.onSend).not.toHaveBeenCalled();
    expect(area().value).toBe(text);
  });

  it('keeps the text when the page does not take it', () => {
    const onSend = vi.fn();
    const { area } = renderComposer({ onSend });
    type(area(), '还在');
    fireEvent.keyDown(area(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledWith('还在');
    expect(area().value).toBe('还在');
  });

  it('keeps the send button disabled while the text is blank', () => {
    const { area } = renderComposer();
    type(area(), '  ');
    const button = screen.getByRole('button', { name: '发送' });
    expect(button).toHaveProperty('disabled', true);
    expect(button.className).not.toContain('ready');
  });

  it('sends a pasted screenshot at once and leaves a text paste to the text area', () => {
    const { area, calls } = renderComposer();
    const shot = new File(['png'], 'shot.png', { type: 'image/png' });
    const textItem = { kind: 'string', type: 'text/plain', getAsFile: () => null };
    const imageItem = { kind: 'file', type: 'image/png', getAsFile: () => shot };
    expect(fireEvent.paste(area(), { clipboardData: { items: [textItem, imageItem] } })).toBe(false);
    expect(calls.onSendImage).toHaveBeenCalledWith(shot);

    expect(fireEvent.paste(area(), { clipboardData: { items: [textItem] } })).toBe(true);
    expect(calls.onSendImage).toHaveBeenCalledTimes(1);
  });
});

describe('MessageComposer mentions', () => {
  it('opens the list after a space or at the start, never after a letter', () => {
    const { area } = renderComposer({ mentionMembers: MEMBERS });
    type(area(), 'mail@');
    expect(mentionRows()).toEqual([]);
    type(area(), 'hi @');
    expect(mentionRows()).toEqual(['张三', '李四', 'Alice']);
    type(area(), 'hi @ali');
    expect(mentionRows()).toEqual(['Alice']);
    type(area(), 'hi @ali ');
    expect(mentionRows()).toEqual([]);
    type(area(), '@');
    expect(mentionRows()).toHaveLength(3);
    fireEvent.blur(area());
    expect(mentionRows()).toEqual([]);
  });

  it('moves with the arrows and picks with Enter, replacing the "@" and leaving the caret after the space', () => {
    const { area, calls } = renderComposer({ mentionMembers: MEMBERS });
    type(area(), 'hi @');
    fireEvent.keyDown(area(), { key: 'ArrowUp' });
    fireEvent.keyDown(area(), { key: 'ArrowDown' });
    fireEvent.keyDown(area(), { key: 'ArrowDown' });
    fireEvent.keyDown(area(), { key: 'ArrowDown' });
    fireEvent.keyDown(area(), { key: 'ArrowUp' });
    expect(screen.getByRole('option', { selected: true }).lastElementChild?.textContent).toBe('李四');
    area().setSelectionRange(4, 4);
    expect(fireEvent.keyDown(area(), { key: 'Enter' })).toBe(false);
    expect(calls.onSend).not.toHaveBeenCalled();
    expect(calls.onPickMention).toHaveBeenCalledWith({ id: 'u2', name: '李四' });
    expect(area().value).toBe('hi @李四 ');
    expect(mentionRows()).toEqual([]);
    flushFrames();
    expect(area().selectionStart).toBe(7);
    expect(document.activeElement).toBe(area());
  });

  it('a row is picked by a click and the mouse makes it active', () => {
    const { area, calls } = renderComposer({ mentionMembers: MEMBERS });
    type(area(), '@');
    const alice = screen.getByRole('option', { name: /Alice/ });
    fireEvent.mouseEnter(alice);
    expect(alice.getAttribute('aria-selected')).toBe('true');
    expect(fireEvent.mouseDown(alice)).toBe(false);
    fireEvent.click(alice);
    expect(calls.onPickMention).toHaveBeenCalledWith({ id: 'u3', name: 'Alice' });
    expect(area().value).toBe('@Alice ');
  });

  it('"提及" puts an "@" in place of the selection and opens the list', () => {
    const { area } = renderComposer({ mentionMembers: MEMBERS });
    type(area(), 'hi you');
    area().setSelectionRange(3, 6);
    fireEvent.click(screen.getByRole('button', { name: '提及' }));
    expect(area().value).toBe('hi @');
    expect(mentionRows()).toHaveLength(3);
    flushFrames();
    expect(area().selectionStart).toBe(4);
  });

  it('offers no mention features without members', () => {
    const { area } = renderComposer();
    type(area(), '@');
    expect(mentionRows()).toEqual([]);
    expect(screen.queryByRole('button', { name: '提及' })).toBeNull();
  });
});

describe('MessageComposer Escape order', () => {
  function Outer({ onOuterEscape, children }: { onOuterEscape: () => void; children: React.ReactNode }) {
    useDismiss(null, onOuterEscape);
    return <>{children}</>;
  }

  it('closes the mention list first, then cancels the reply, and never reaches the outer layer', () => {
    const onOuterEscape = vi.fn();
    const onCancelReply = vi.fn();
    const replyTo = { id: 'm1', senderId: 'u1', senderName: '张三', text: '明天见' };
    const view = render(
      <Outer onOuterEscape={onOuterEscape}>
        <MessageComposer
          convId="c1"
          value=""
          onChange={() => {}}
          onSend={() => {}}
          onSendImage={() => {}}
          onSendFile={() => {}}
          mentionMembers={MEMBERS}
          replyTo={replyTo}
          onCancelReply={onCancelReply}
        />
      </Outer>,
    );
    expect(view.container.querySelector('.msg-replybar-text')?.textContent).toBe('回复 张三: 明天见');
    const area = view.container.querySelector('textarea') as HTMLTextAreaElement;
    type(area, '@');
    expect(mentionRows()).toHaveLength(3);

    fireEvent.keyDown(area, { key: 'Escape' });
    expect(mentionRows()).toEqual([]);
    expect(onCancelReply).not.toHaveBeenCalled();

    fireEvent.keyDown(area, { key: 'Escape' });
    expect(onCancelReply).toHaveBeenCalledTimes(1);
    expect(onOuterEscape).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: '取消回复' }));
    expect(onCancelReply).toHaveBeenCalledTimes(2);
  });
});

describe('MessageComposer tools', () => {
  it('shows the optional tools only with their callbacks', () => {
    renderComposer({ onSendVideo: undefined });
    const labels = screen.getAllByRole('button').map((button) => button.getAttribute('title'));
    expect(labels).toEqual(['表情', '图片', '文件', '更多', '发送']);
    cleanup();
    renderComposer({ onSendVoice: vi.fn(), onPickCard: vi.fn(), mentionMembers: MEMBERS });
    const all = screen.getAllByRole('button').map((button) => button.getAttribute('title'));
    expect(all).toEqual(['表情', '提及', '图片', '文件', '语音消息', '视频', '名片', '更多', '发送']);
  });

  it('hands picked files on and clears the picker so the same file can be picked again', () => {
    const { container, calls } = renderComposer();
    const picker = container.querySelector('[data-testid="composer-picker-any"]') as HTMLInputElement;
    const file = new File(['doc'], 'a.pdf');
    fireEvent.change(picker, { target: { files: [file] } });
    expect(calls.onSendFile).toHaveBeenCalledWith(file);
    expect(picker.value).toBe('');
  });

  it('refuses a 21 MiB video before reading it', () => {
    const { container, calls } = renderComposer();
    const big = new File(['v'], 'big.mp4', { type: 'video/mp4' });
    Object.defineProperty(big, 'size', { value: 21 * 1024 * 1024 });
    fireEvent.change(container.querySelector('[data-testid="composer-picker-video/*"]') as HTMLInputElement, {
      target: { files: [big] },
    });
    expect(calls.onVideoError).toHaveBeenCalledWith('视频超过 20MB，请压缩后再发送，或改用文件发送');
    expect(probeVideo).not.toHaveBeenCalled();
  });

  it('sends a checked video, reports a refused one, and drops a result after a switch of conversation', async () => {
    const { container, calls, switchConversation } = renderComposer();
    const picker = () => container.querySelector('[data-testid="composer-picker-video/*"]') as HTMLInputElement;
    const clip = new File(['v'], 'clip.mp4', { type: 'video/mp4' });
    const meta = { durationSec: 3, width: 640, height: 360, thumb: null };

    probeVideo.mockResolvedValueOnce({ ok: true, meta });
    await act(async () => fireEvent.change(picker(), { target: { files: [clip] } }));
    expect(calls.onSendVideo).toHaveBeenCalledWith(clip, meta);

    probeVideo.mockResolvedValueOnce({ ok: false, message: '无法读取该视频，请检查文件格式' });
    await act(async () => fireEvent.change(picker(), { target: { files: [clip] } }));
    expect(calls.onVideoError).toHaveBeenCalledWith('无法读取该视频，请检查文件格式');

    let settle: (probe: VideoProbe) => void = () => {};
    probeVideo.mockReturnValueOnce(new Promise((resolve) => (settle = resolve)));
    fireEvent.change(picker(), { target: { files: [clip] } });
    switchConversation('c2');
    await act(async () => settle({ ok: true, meta }));
    expect(calls.onSendVideo).toHaveBeenCalledTimes(1);
  });

  it('inserts an emoji at the selection and keeps the panel open until a press outside', () => {
    const { area, container } = renderComposer();
    type(area(), 'ab');
    area().setSelectionRange(1, 1);
    const emojiButton = screen.getByRole('button', { name: '表情' });
    fireEvent.click(emojiButton);
    expect(emojiButton.getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByText('收藏')).toBeNull();
    const thumbsUp = [...container.querySelectorAll('.msg-emoji')].find((button) => button.textContent === '👍');
    fireEvent.click(thumbsUp as Element);
    expect(area().value).toBe('a👍b');
    flushFrames();
    expect(area().selectionStart).toBe(3);
    expect(container.querySelector('.msg-emoji-panel')).not.toBeNull();

    fireEvent.mouseDown(emojiButton);
    expect(container.querySelector('.msg-emoji-panel')).not.toBeNull();
    fireEvent.mouseDown(document.body);
    act(() => finishExits());
    expect(container.querySelector('.msg-emoji-panel')).toBeNull();
  });

  it('choosing a message to answer puts the keyboard at the end of the text', () => {
    const { area, renderWith } = renderComposer({ drafts: { c1: '稍等' } });
    expect(document.activeElement).toBe(document.body);
    renderWith({ replyTo: { id: 'm1', senderId: 'u1', senderName: '张三', text: '明天见' } });
    flushFrames();
    expect(document.activeElement).toBe(area());
    expect(area().selectionStart).toBe(2);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['its button', () => fireEvent.click(screen.getByRole('button', { name: '表情' }))],
    ['a press outside', () => fireEvent.mouseDown(document.body)],
  ])('the text takes the keyboard back when the emoji panel is closed by %s', (_how, close) => {
    const { area, container } = renderComposer();
    fireEvent.click(screen.getByRole('button', { name: '表情' }));
    close();
    act(() => finishExits());
    flushFrames();
    expect(container.querySelector('.msg-emoji-panel')).toBeNull();
    expect(document.activeElement).toBe(area());
  });

  it('a press outside that focuses another field leaves the keyboard there', () => {
    const other = document.createElement('input');
    document.body.append(other);
    renderComposer();
    fireEvent.click(screen.getByRole('button', { name: '表情' }));
    fireEvent.mouseDown(other);
    other.focus();
    flushFrames();
    expect(document.activeElement).toBe(other);
    other.remove();
  });

  it('a switch of conversation takes the other draft', () => {
    const { area, switchConversation } = renderComposer({ drafts: { c2: 'draft of c2' } });
    type(area(), 'draft of c1');
    switchConversation('c2');
    expect(area().value).toBe('draft of c2');
    type(area(), 'draft of c2, longer');
    switchConversation('c3');
    expect(area().value).toBe('');
    switchConversation('c1');
    expect(area().value).toBe('draft of c1');
    switchConversation('c2');
    expect(area().value).toBe('draft of c2, longer');
  });
});
