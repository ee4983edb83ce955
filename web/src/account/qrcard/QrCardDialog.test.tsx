import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../deferred.test-support';
import { QR_STYLE_KEY } from './qrChoice';
import { QrCardDialog, type QrCardDialogProps } from './QrCardDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

const fakes = vi.hoisted(() => ({
  inHost: false,
  invoke: vi.fn(),
  drawn: [] as Array<{ options: Record<string, unknown>; into: HTMLElement }>,
  deps: { inHost: false, render: vi.fn(), pickPath: vi.fn(), writeFile: vi.fn(), download: vi.fn() },
}));

vi.mock('qr-code-styling', () => ({
  default: class {
    constructor(private readonly options: Record<string, unknown>) {}
    append(into: HTMLElement) {
      fakes.drawn.push({ options: this.options, into });
      into.appendChild(document.createElement('canvas'));
    }
  },
}));
vi.mock('../../theme/platform', () => ({
  get isDesktopHost() {
    return fakes.inHost;
  },
}));
vi.mock('../../host/core', () => ({ invoke: fakes.invoke }));
vi.mock('./saveCardImage', async (original) => ({ ...(await original<object>()), pageCardSaveDeps: fakes.deps }));

const PROPS: QrCardDialogProps = {
  open: true,
  onClose: () => undefined,
  nickname: '林晓雨',
  handle: '@linxiaoyu',
  email: 'lin.xiaoyu@example.com',
  avatarColor: '#3370ff',
  userId: 'u_lin',
  qrValue: 'tarvonex:add-friend:linxiaoyu',
  qrHint: '用户名「@linxiaoyu」',
};

beforeEach(() => {
  fakes.inHost = false;
  fakes.deps.inHost = false;
  fakes.drawn.length = 0;
  fakes.invoke.mockReset();
  for (const fn of [fakes.deps.render, fakes.deps.pickPath, fakes.deps.writeFile, fakes.deps.download]) fn.mockReset();
  fakes.deps.render.mockResolvedValue(new Blob(['png']));
  URL.createObjectURL = vi.fn(() => 'blob:avatar');
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

const card = () => document.querySelector<HTMLElement>('.qrc-card')!;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('QrCardDialog', () => {
  it('shows the card’s names as text, the tip with the hint and the code of the payload', () => {
    render(<QrCardDialog {...PROPS} nickname="<img src=x onerror=alert(1)>" />);
    expect(screen.getByRole('dialog', { name: '我的二维码' })).toBeTruthy();
    expect(card().querySelector('.qrc-name')?.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(card().querySelector('img')).toBeNull();
    expect(card().querySelector('.qrc-avatar')?.textContent).toBe('<');
    expect(screen.getByText('扫一扫上面的二维码，或搜索用户名「@linxiaoyu」添加我为好友')).toBeTruthy();
    expect(fakes.drawn.at(-1)?.options).toMatchObject({ data: PROPS.qrValue, width: 176 });
  });

  it('opens in the stored choice, an unknown style as classic, and stores each new choice at once', () => {
    localStorage.setItem('nv-qr-layout', 'band');
    localStorage.setItem(QR_STYLE_KEY, 'neon');
    render(<QrCardDialog {...PROPS} />);
    expect(card().dataset).toMatchObject({ layout: 'band', style: 'classic' });
    expect(button('经典').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button('横向'));
    fireEvent.click(within(screen.getByRole('group', { name: '二维码样式' })).getByRole('button', { name: '暗夜' }));
    expect(card().dataset).toMatchObject({ layout: 'horizontal', style: 'night' });
    expect([localStorage.getItem('nv-qr-layout'), localStorage.getItem(QR_STYLE_KEY)]).toEqual(['horizontal', 'night']);
    expect(fakes.drawn.at(-1)?.options).toMatchObject({ backgroundOptions: { color: '#1b1d21' } });
    expect(card().querySelectorAll('canvas')).toHaveLength(1);
  });

  it('outside the host shows the letter and never asks for the photo', async () => {
    render(<QrCardDialog {...PROPS} />);
    await act(async () => undefined);
    expect(fakes.invoke).not.toHaveBeenCalled();
    expect(card().querySelector('.qrc-avatar')?.textContent).toBe('林');
  });

  it('inside the host shows the photo the host fetched and releases it on closing', async () => {
    fakes.inHost = true;
    fakes.invoke.mockResolvedValue({ contentType: 'image/png', bytes: new Uint8Array([137, 80, 78, 71]) });
    const view = render(<QrCardDialog {...PROPS} />);
    await act(async () => undefined);
    expect(fakes.invoke).toHaveBeenCalledWith('fetch_avatar', { url: expect.stringMatching(/\/api\/avatar\/u_lin\?size=256$/) });
    expect(card().querySelector<HTMLImageElement>('.qrc-avatar img')?.src).toBe('blob:avatar');
    view.rerender(<QrCardDialog {...PROPS} open={false} />);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:avatar');
  });

  it('inside the host keeps the letter when the photo fails, and drops a reply that comes after closing', async () => {
    fakes.inHost = true;
    fakes.invoke.mockRejectedValueOnce('头像获取失败: 404 Not Found');
    const view = render(<QrCardDialog {...PROPS} />);
    await act(async () => undefined);
    expect(card().querySelector('.qrc-avatar')?.textContent).toBe('林');
    const late = deferred<unknown>();
    fakes.invoke.mockReturnValueOnce(late.promise);
    view.rerender(<QrCardDialog {...PROPS} userId="u_other" />);
    view.rerender(<QrCardDialog {...PROPS} userId="u_other" open={false} />);
    await act(async () => late.resolve({ contentType: 'image/png', bytes: new Uint8Array([1]) }));
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });

  it('saves the card element once at a time and returns to "保存图片" also after a failure', async () => {
    const pending = deferred<Blob | null>();
    fakes.deps.render.mockReturnValueOnce(pending.promise);
    render(<QrCardDialog {...PROPS} />);
    fireEvent.click(button('保存图片'));
    expect(button('保存中…').disabled).toBe(true);
    fireEvent.click(button('保存中…'));
    expect(fakes.deps.render).toHaveBeenCalledExactlyOnceWith(card());
    expect(button('关闭').disabled).toBe(true);
    await act(async () => pending.reject(new Error('tainted canvas')));
    expect(button('保存图片').disabled).toBe(false);
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => fireEvent.click(button('保存图片')));
    expect(fakes.deps.download).toHaveBeenCalledWith(expect.any(Blob), '纽维名片-林晓雨.png');
  });
});
