import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { SHARE_OVERLAY_WINDOW_CLASS, ShareOverlayPage } from './ShareOverlayPage';

describe('ShareOverlayPage', () => {
  it('marks the document as the overlay window while it is shown', () => {
    const { unmount } = render(<ShareOverlayPage />);
    expect(document.documentElement.classList.contains(SHARE_OVERLAY_WINDOW_CLASS)).toBe(true);
    unmount();
    expect(document.documentElement.classList.contains(SHARE_OVERLAY_WINDOW_CLASS)).toBe(false);
  });
});
