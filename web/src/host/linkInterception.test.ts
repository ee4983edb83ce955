// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { HOST_BRIDGE_KEY } from './bridge';

// The opener plugin's page script, exactly as the host injects it.
// Vitest runs from the web folder.
const script = readFileSync(join(process.cwd(), '../host/src/framework/scripts/link_interception.js'), 'utf8');

const invoke = vi.fn(async () => null);

beforeAll(() => {
  (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = { invoke };
  new Function(script)();
});

interface ClickCase {
  name: string;
  href: string | null;
  target?: string;
  click?: MouseEventInit;
  cancelledByPage?: boolean;
  opens: string | null;
}

const cases: ClickCase[] = [
  { name: 'blank https', href: 'https://example.com/a', target: '_blank', opens: 'https://example.com/a' },
  { name: 'blank http', href: 'http://example.com/', target: '_blank', opens: 'http://example.com/' },
  { name: 'blank mailto', href: 'mailto:a@b.c', target: '_blank', opens: 'mailto:a@b.c' },
  { name: 'blank tel', href: 'tel:+100', target: '_blank', opens: 'tel:+100' },
  { name: 'ctrl https', href: 'https://example.com/', click: { ctrlKey: true }, opens: 'https://example.com/' },
  { name: 'shift https', href: 'https://example.com/', click: { shiftKey: true }, opens: 'https://example.com/' },
  { name: 'plain https', href: 'https://example.com/', opens: null },
  { name: 'blank ftp', href: 'ftp://example.com/', target: '_blank', opens: null },
  { name: 'blank javascript', href: 'javascript:void(0)', target: '_blank', opens: null },
  { name: 'blank file', href: 'file:///etc/passwd', target: '_blank', opens: null },
  { name: 'meta held', href: 'https://example.com/', target: '_blank', click: { metaKey: true }, opens: null },
  { name: 'alt held', href: 'https://example.com/', target: '_blank', click: { altKey: true }, opens: null },
  { name: 'middle button', href: 'https://example.com/', target: '_blank', click: { button: 1 }, opens: null },
  { name: 'no address', href: null, target: '_blank', opens: null },
  { name: 'cancelled by the page', href: 'https://example.com/', target: '_blank', cancelledByPage: true, opens: null },
];

describe('link interception', () => {
  it.each(cases)('$name', ({ href, target, click, cancelledByPage, opens }) => {
    invoke.mockClear();
    const link = document.createElement('a');
    if (href !== null) link.setAttribute('href', href);
    if (target) link.target = target;
    const inner = document.createElement('span');
    inner.textContent = 'link';
    link.append(inner);
    document.body.append(link);
    if (cancelledByPage) link.addEventListener('click', (event) => event.preventDefault());
    // Keep jsdom from navigating on links the rule leaves alone.
    const stopNavigation = (event: Event) => event.preventDefault();
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...click });
    inner.dispatchEvent(event);
    window.addEventListener('click', stopNavigation, { once: true });
    if (opens === null) {
      expect(invoke).not.toHaveBeenCalled();
    } else {
      expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: opens });
      expect(event.defaultPrevented).toBe(true);
    }
    link.remove();
  });
});
