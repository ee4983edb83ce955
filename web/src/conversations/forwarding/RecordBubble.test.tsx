import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MessageRecord } from '../../messaging/api';
import { RecordBubble } from './RecordBubble';

vi.mock('../../theme/motion', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
}));
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: ({ name }: { name: string }) => <span>{name}</span> }));
vi.mock('../../account/profile/ContactCardBubble', () => ({
  ContactCardBubble: ({ card }: { card: { name: string } }) => <span className="card-stub">{card.name}</span>,
}));

afterEach(cleanup);

const at = '2026-12-16T01:00:00.000Z';
const RECORD: MessageRecord = {
  title: '',
  preview: ['甲: 1', '乙: 2', '丙: 3', '丁: 4', '戊: 5'],
  items: [
    { senderName: '林晓雨', createdAt: at, type: 'text', text: '第一行\n第二行' },
    {
      senderName: '陈浩然',
      createdAt: at,
      type: 'image',
      text: '[图片]',
      image: { uploadId: 'u1', url: '/api/files/a.png', name: 'a.png', size: 10, width: 640, height: 480 },
    },
    {
      senderName: '周梦琪',
      createdAt: at,
      type: 'file',
      text: '[文件]',
      file: { uploadId: 'u2', url: '/api/files/b.pdf', name: '方案.pdf', size: 2048 },
    },
    { senderName: '陈浩然', createdAt: at, type: 'card', text: '[名片]', card: { userId: 'u_zhou', name: '周梦琪', username: 'zhou', avatarColor: '#000' } },
    { senderName: '林晓雨', createdAt: at, type: 'record', text: '[聊天记录]' },
  ],
};

describe('RecordBubble', () => {
  it('shows the first three preview lines and opens the viewer titled 聊天记录 for an untitled record', () => {
    const row = vi.fn();
    render(
      <div onClick={row} onContextMenu={row}>
        <RecordBubble record={RECORD} />
      </div>,
    );
    const bubble = document.querySelector<HTMLElement>('.im-record')!;
    expect(bubble.title).toBe('查看聊天记录');
    expect([...bubble.querySelectorAll('.im-record-line')].map((line) => line.textContent)).toEqual(['甲: 1', '乙: 2', '丙: 3']);
    expect(bubble.querySelector('.im-record-foot')?.textContent).toBe('聊天记录');

    fireEvent.click(bubble);
    const dialog = screen.getByRole('dialog', { name: '聊天记录' });
    const items = dialog.querySelectorAll('.rcv-item');
    expect([...items].map((item) => item.querySelector('.rcv-name')?.textContent)).toEqual([
      '林晓雨',
      '陈浩然',
      '周梦琪',
      '陈浩然',
      '林晓雨',
    ]);
    expect(items[0]?.querySelector('.fav-text')?.textContent).toBe('第一行\n第二行');
    expect((items[2] as HTMLElement).querySelector('.fav-file-name')?.textContent).toBe('方案.pdf');
    expect(within(items[2] as HTMLElement).getByText('2.0 KB')).toBeTruthy();
    expect(items[3]?.querySelector('.card-stub')?.textContent).toBe('周梦琪');
    // A record inside a record is shown by its text.
    expect(items[4]?.querySelector('.fav-text')?.textContent).toBe('[聊天记录]');

    row.mockClear();
    fireEvent.contextMenu(dialog);
    fireEvent.click(dialog);
    expect(row).not.toHaveBeenCalled();
  });

  it('opens a recorded picture above the viewer, at its absolute address', () => {
    render(<RecordBubble record={{ ...RECORD, title: '群聊的聊天记录' }} />);
    fireEvent.click(document.querySelector('.im-record')!);
    expect(screen.getByRole('dialog', { name: '群聊的聊天记录' })).toBeTruthy();
    const thumb = document.querySelector<HTMLImageElement>('.fav-thumb')!;
    expect(thumb.getAttribute('src')).toMatch(/^https?:\/\/.+\/api\/files\/a\.png$/);
    expect(thumb.style.width).toBe('160px');
    expect(thumb.style.height).toBe('120px');
    fireEvent.click(thumb);
    expect(document.querySelector<HTMLImageElement>('.msg-lightbox-img')?.getAttribute('src')).toBe(thumb.getAttribute('src'));
  });

  it('plays recorded voice compactly and fits a recorded video into 200 by 150', () => {
    const media: MessageRecord = {
      title: '媒体',
      preview: [],
      items: [
        {
          senderName: '陈浩然',
          createdAt: at,
          type: 'voice',
          text: '[语音]',
          voice: { uploadId: 'v', url: '/api/files/v.webm', name: 'v.webm', size: 1, durationSec: 7 },
        },
        {
          senderName: '陈浩然',
          createdAt: at,
          type: 'video',
          text: '[视频]',
          video: {
            uploadId: 'c',
            url: '/api/files/c.webm',
            name: 'c.webm',
            size: 1,
            durationSec: 3,
            width: 800,
            height: 400,
            thumb: { uploadId: 't', url: '/api/files/t.png', width: 800, height: 400 },
          },
        },
      ],
    };
    render(<RecordBubble record={media} />);
    fireEvent.click(document.querySelector('.im-record')!);
    const dialog = screen.getByRole('dialog', { name: '媒体' });
    expect(dialog.querySelector('.voice-player.fav-voice .voice-player-dur')?.textContent).toBe('00:07');
    const thumb = dialog.querySelector<HTMLImageElement>('.im-video-thumb')!;
    expect(thumb.getAttribute('src')).toMatch(/^https?:\/\/.+\/api\/files\/t\.png$/);
    expect([thumb.style.width, thumb.style.height]).toEqual(['200px', '100px']);
  });
});
