import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { REPLY_BAR_TEXT_CHARS, ReplyBar } from './ReplyBar';

afterEach(cleanup);

describe('ReplyBar', () => {
  it.each([
    { name: 'a short text', text: '明天见', shown: '明天见' },
    { name: '10 MB of text', text: '长'.repeat(10_000_000), shown: '长'.repeat(REPLY_BAR_TEXT_CHARS) },
  ])('shows the start of $name answered', ({ text, shown }) => {
    const { container } = render(<ReplyBar replyTo={{ id: 'm1', senderId: 'u2', senderName: '张三', text }} onCancel={() => {}} />);
    expect(container.querySelector('.msg-replybar-text')?.textContent).toBe(`回复 张三: ${shown}`);
  });
});
