import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useDismiss, type DismissOptions } from './useDismiss';

afterEach(cleanup);

function Layer({ name, onDismiss, options, withTarget = true }: {
  name: string;
  onDismiss: (name: string) => void;
  options?: DismissOptions;
  withTarget?: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(withTarget ? ref : null, () => onDismiss(name), options);
  return (
    <div ref={ref} data-testid={name}>
      <button type="button">{name} inside</button>
    </div>
  );
}

function pressEscape(init: KeyboardEventInit = {}) {
  fireEvent.keyDown(document, { key: 'Escape', ...init });
}

describe('useDismiss Escape', () => {
  it('closes only the newest layer, then the one under it', () => {
    const dismissed: string[] = [];
    function Stack() {
      const [open, setOpen] = useState({ dialog: true, confirm: true });
      const dismiss = (name: string) => {
        dismissed.push(name);
        setOpen((current) => ({ ...current, [name]: false }));
      };
      return (
        <>
          {open.dialog && <Layer name="dialog" onDismiss={dismiss} />}
          {open.confirm && <Layer name="confirm" onDismiss={dismiss} />}
        </>
      );
    }
    render(<Stack />);
    pressEscape();
    expect(dismissed).toEqual(['confirm']);
    pressEscape();
    expect(dismissed).toEqual(['confirm', 'dialog']);
    pressEscape();
    expect(dismissed).toEqual(['confirm', 'dialog']);
  });

  it('a layer removed from the middle of the stack leaves the top one in charge', () => {
    const onDismiss = vi.fn();
    const { rerender } = render(
      <>
        <Layer name="a" onDismiss={onDismiss} />
        <Layer name="b" onDismiss={onDismiss} />
        <Layer name="c" onDismiss={onDismiss} />
      </>,
    );
    rerender(
      <>
        <Layer name="a" onDismiss={onDismiss} />
        <Layer name="b" onDismiss={onDismiss} options={{ enabled: false }} />
        <Layer name="c" onDismiss={onDismiss} />
      </>,
    );
    pressEscape();
    expect(onDismiss.mock.calls).toEqual([['c']]);
  });

  it('layers without Escape take no place in the stack; other keys and IME composition are ignored', () => {
    const onDismiss = vi.fn();
    render(
      <>
        <Layer name="dialog" onDismiss={onDismiss} />
        <Layer name="menu" onDismiss={onDismiss} options={{ escape: false }} />
      </>,
    );
    fireEvent.keyDown(document, { key: 'Enter' });
    pressEscape({ isComposing: true });
    expect(onDismiss).not.toHaveBeenCalled();
    pressEscape();
    expect(onDismiss.mock.calls).toEqual([['dialog']]);
  });

  it('always calls the latest callback', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = render(<Layer name="a" onDismiss={first} />);
    rerender(<Layer name="a" onDismiss={second} />);
    pressEscape();
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
  });
});

describe('useDismiss outside press', () => {
  it('fires on a press outside every target, not inside one', () => {
    const onDismiss = vi.fn();
    function TwoTargets() {
      const button = useRef<HTMLButtonElement>(null);
      const panel = useRef<HTMLDivElement>(null);
      useDismiss([button, panel], onDismiss);
      return (
        <>
          <button ref={button} type="button">
            opener
          </button>
          <div ref={panel}>
            <span>inside panel</span>
          </div>
          <p>elsewhere</p>
        </>
      );
    }
    const view = render(<TwoTargets />);
    fireEvent.mouseDown(view.getByText('opener'));
    fireEvent.mouseDown(view.getByText('inside panel'));
    expect(onDismiss).not.toHaveBeenCalled();
    fireEvent.mouseDown(view.getByText('elsewhere'));
    expect(onDismiss).toHaveBeenCalledOnce();
  });

  it('still fires when the pressed element stops the event', () => {
    const onDismiss = vi.fn();
    const view = render(
      <>
        <Layer name="menu" onDismiss={onDismiss} />
        <div data-testid="card" onMouseDown={(event) => event.stopPropagation()} />
      </>,
    );
    fireEvent.mouseDown(view.getByTestId('card'));
    expect(onDismiss).toHaveBeenCalledOnce();
  });

  it.each([
    { name: 'no target', withTarget: false, options: {} },
    { name: 'outsideClick off', withTarget: true, options: { outsideClick: false } },
    { name: 'disabled', withTarget: true, options: { enabled: false } },
  ])('does not listen with $name', ({ withTarget, options }) => {
    const onDismiss = vi.fn();
    render(<Layer name="a" onDismiss={onDismiss} withTarget={withTarget} options={options} />);
    act(() => {
      document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(onDismiss).not.toHaveBeenCalled();
  });
});
