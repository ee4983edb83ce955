import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MESSAGING_BASE_URL } from '../../messaging/api/baseUrl';
import { avatarColorFor } from '../../theme/format';
import { avatarPhotoUrl } from './avatarAddress';
import { avatarOverrideUrl, avatarVersion, bumpAvatarVersion, clearAvatarOverride, setAvatarOverride } from './avatarCaches';
import { Avatar } from './Avatar';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function tile(container: HTMLElement): HTMLElement {
  const el = container.querySelector<HTMLElement>('.fs-avatar');
  if (!el) throw new Error('no avatar');
  return el;
}

const photo = (container: HTMLElement) => container.querySelector<HTMLImageElement>('.fs-avatar-photo');

describe('letter tile', () => {
  it('shows the initial on the palette colour with the sized corner and text', () => {
    // The palette colour of the id "abc" is its last entry.
    const color = avatarColorFor('abc');
    const { container } = render(<Avatar name="  lin xiaoyu" color={color} />);
    const el = tile(container);
    expect(el.textContent).toBe('L');
    expect(el.title).toBe('  lin xiaoyu');
    expect(color).toBe('#646a73');
    expect(el.style.background).toBe('rgb(100, 106, 115)');
    expect(el.style.width).toBe('40px');
    expect(el.style.borderRadius).toBe('8.8px');
    expect(el.style.fontSize).toBe('11.2px');
    expect(photo(container)).toBeNull();
  });

  it.each([
    ['the name without an own name', '陈浩然', undefined, '陈'],
    ['the own name under a remark, as the server draws the photo', '浩然（前端）', '陈浩然', '陈'],
    ['the name when the own name is empty', 'zhou', '', 'Z'],
  ])('takes its letter from %s', (_case, name, ownName, letter) => {
    const { container } = render(<Avatar name={name} ownName={ownName} color="#22a06b" userId="u_chen" />);
    expect(tile(container).firstChild?.textContent).toBe(letter);
    expect(tile(container).title).toBe(name);
  });

  it('an emoji replaces the letter at half the size and loads no photo', () => {
    const { container } = render(<Avatar name="文件传输助手" color="var(--avatar-blue)" emoji="📁" size={36} userId="u_1" />);
    const el = tile(container);
    expect(el.textContent).toBe('📁');
    expect(el.style.fontSize).toBe('18px');
    expect(el.style.background).toBe('var(--avatar-blue)');
    expect(photo(container)).toBeNull();
  });

  it.each<[number, boolean, string, string]>([
    [20, true, '8px', 'is-online'],
    [40, false, '10.4px', 'is-offline'],
  ])('a %d px tile draws its presence dot', (size, online, edge, state) => {
    const { container } = render(<Avatar name="陈" color="#000" size={size} online={online} />);
    const dot = container.querySelector<HTMLElement>('.fs-avatar-dot');
    expect(dot?.style.width).toBe(edge);
    expect(dot?.classList.contains(state)).toBe(true);
  });
});

describe('photo layer', () => {
  beforeEach(() => clearAvatarOverride('u_photo'));

  it('loads the sized address with the version, fades in on load and reloads on a bump', () => {
    const { container } = render(<Avatar name="林" color="#000" userId="u_photo" />);
    const first = photo(container)!;
    expect(first.getAttribute('src')).toBe(avatarPhotoUrl('u_photo', 40, { version: avatarVersion() }));
    expect(first.classList.contains('is-loaded')).toBe(false);
    fireEvent.load(first);
    expect(photo(container)!.classList.contains('is-loaded')).toBe(true);

    act(() => bumpAvatarVersion());
    const again = photo(container)!;
    expect(again.getAttribute('src')).toContain(`&v=${avatarVersion()}`);
    expect(again.classList.contains('is-loaded')).toBe(false);
  });

  it('retries after 1.5 s and 3 s, then leaves the letter and stops asking', () => {
    vi.useFakeTimers();
    const { container } = render(<Avatar name="周梦琪" color="#000" userId="u_photo" />);
    const version = avatarVersion();
    fireEvent.error(photo(container)!);
    act(() => vi.advanceTimersByTime(1499));
    expect(photo(container)!.getAttribute('src')).not.toContain('&r=');
    act(() => vi.advanceTimersByTime(1));
    expect(photo(container)!.getAttribute('src')).toBe(avatarPhotoUrl('u_photo', 40, { version, retry: 1 }));

    fireEvent.error(photo(container)!);
    act(() => vi.advanceTimersByTime(2999));
    expect(photo(container)!.getAttribute('src')).toContain('&r=1');
    act(() => vi.advanceTimersByTime(1));
    expect(photo(container)!.getAttribute('src')).toContain('&r=2');

    fireEvent.error(photo(container)!);
    act(() => vi.advanceTimersByTime(60_000));
    expect(photo(container)).toBeNull();
    expect(tile(container).textContent).toBe('周');
  });

  it('a version change cancels the pending retry and starts afresh', () => {
    vi.useFakeTimers();
    const { container } = render(<Avatar name="林" color="#000" userId="u_photo" />);
    fireEvent.error(photo(container)!);
    act(() => bumpAvatarVersion());
    act(() => vi.advanceTimersByTime(5000));
    expect(photo(container)!.getAttribute('src')).toBe(avatarPhotoUrl('u_photo', 40, { version: avatarVersion() }));
  });

  it('shows the own upload from its file address and drops it for the normal address when it fails', () => {
    act(() => setAvatarOverride('u_photo', 'https://acc.example/files/new.webp'));
    const { container } = render(<Avatar name="林" color="#000" userId="u_photo" />);
    expect(photo(container)!.getAttribute('src')).toBe('https://acc.example/files/new.webp');
    fireEvent.error(photo(container)!);
    expect(avatarOverrideUrl('u_photo')).toBeUndefined();
    expect(photo(container)!.getAttribute('src')).toBe(avatarPhotoUrl('u_photo', 40, { version: avatarVersion() }));
  });

  it('a new tile of a photo loaded before shows it at once and draws once', () => {
    const first = render(<Avatar name="林" color="#000" userId="u_seen" />);
    fireEvent.load(photo(first.container)!);
    first.unmount();
    const drawn = vi.fn();
    const { container } = render(
      <Profiler id="tile" onRender={drawn}>
        <Avatar name="林" color="#000" userId="u_seen" />
      </Profiler>,
    );
    expect(photo(container)!.classList.contains('is-loaded')).toBe(true);
    fireEvent.load(photo(container)!);
    expect(drawn).toHaveBeenCalledTimes(1);
  });

  it('an image complete from the cache counts as loaded at once', () => {
    const complete = vi.spyOn(HTMLImageElement.prototype, 'complete', 'get').mockReturnValue(true);
    const width = vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(80);
    try {
      const { container } = render(<Avatar name="林" color="#000" userId="u_photo" />);
      expect(photo(container)!.classList.contains('is-loaded')).toBe(true);
    } finally {
      complete.mockRestore();
      width.mockRestore();
    }
  });
});

describe('group image', () => {
  it('loads from the messaging server, hides for good on an error and returns for a new address', () => {
    const { container, rerender } = render(<Avatar name="产品小分队" color="#000" imageUrl="/media/g1.png" />);
    const image = () => container.querySelector<HTMLImageElement>('.fs-avatar-image');
    expect(image()!.getAttribute('src')).toBe(`${MESSAGING_BASE_URL}/media/g1.png`);
    fireEvent.error(image()!);
    expect(image()).toBeNull();
    rerender(<Avatar name="产品小分队" color="#000" imageUrl="/media/g1.png" />);
    expect(image()).toBeNull();
    rerender(<Avatar name="产品小分队" color="#000" imageUrl="https://cdn.example/g2.png" />);
    expect(image()!.getAttribute('src')).toBe('https://cdn.example/g2.png');
  });
});
