import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';
import { Modal } from './Modal';
import { finishExits, resetMotionStub } from './motionStub.test-support';

vi.mock('../theme/motion', async () => (await import('./motionStub.test-support')).motionStub);

const FAULT_KEY = '__NUVIK_FAULT__';
const globals = globalThis as Record<string, unknown>;

let consoleError: MockInstance<typeof console.error>;
beforeEach(() => {
  resetMotionStub();
  // React reports every caught error as well; the boundary's own line is the one checked.
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  consoleError.mockRestore();
  delete globals[FAULT_KEY];
});

/** The boundary's log lines of one region. */
const loggedFor = (region: string) =>
  consoleError.mock.calls.filter(([first]) => typeof first === 'string' && first.includes(region));

const fault = { on: false };
let mounts = 0;

/** Throws while the fault is on; counts its mounts, so a retry shows as a fresh one. */
function Flaky() {
  useEffect(() => {
    mounts += 1;
  }, []);
  if (fault.on) throw new Error('bad row');
  return <div>会话窗口</div>;
}

function Counter() {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount(count + 1)}>
      点了{count}次
    </button>
  );
}

function TwoRegions({ chatKey = 'c1' }: { chatKey?: string }) {
  return (
    <>
      <section data-testid="chat">
        <ErrorBoundary region="chat-window" resetKey={chatKey}>
          <Flaky />
        </ErrorBoundary>
      </section>
      <section data-testid="list">
        <ErrorBoundary region="module:contacts">
          <Counter />
        </ErrorBoundary>
      </section>
    </>
  );
}

const region = (id: string) => within(screen.getByTestId(id));

beforeEach(() => {
  fault.on = false;
  mounts = 0;
});

describe('ErrorBoundary', () => {
  it('keeps a fault in its region, logs it once by name and recovers on 重试 with a fresh mount', () => {
    fault.on = true;
    render(<TwoRegions />);

    const panel = region('chat').getByRole('alert');
    expect(panel.textContent).toContain('出错了');
    expect(region('chat').queryByText('会话窗口')).toBeNull();
    fireEvent.click(region('list').getByRole('button', { name: '点了0次' }));
    expect(region('list').getByRole('button', { name: '点了1次' })).toBeTruthy();

    const logged = loggedFor('chat-window');
    expect(logged).toHaveLength(1);
    expect(logged[0]![1]).toMatchObject({ message: 'bad row' });
    expect(loggedFor('module:contacts')).toHaveLength(0);

    // Still broken: the panel stays and logs the new fault.
    fireEvent.click(within(panel).getByRole('button', { name: '重试' }));
    expect(region('chat').getByText('出错了')).toBeTruthy();
    expect(loggedFor('chat-window')).toHaveLength(2);

    fault.on = false;
    fireEvent.click(region('chat').getByRole('button', { name: '重试' }));
    expect(region('chat').getByText('会话窗口')).toBeTruthy();
    expect(region('chat').queryByRole('alert')).toBeNull();
    expect(mounts).toBe(1);
    expect(region('list').getByRole('button', { name: '点了1次' })).toBeTruthy();
  });

  it.each([
    ['the same key keeps the panel', 'c1', true],
    ['a new key draws the region again', 'c2', false],
  ])('after a fault, %s', (_, nextKey, panelShown) => {
    fault.on = true;
    const view = render(<TwoRegions chatKey="c1" />);
    fault.on = false;
    view.rerender(<TwoRegions chatKey={nextKey} />);
    expect(region('chat').queryByText('出错了') !== null).toBe(panelShown);
    expect(region('chat').queryByText('会话窗口') !== null).toBe(!panelShown);
  });


  it('draws the ways out beside 重试', () => {
    fault.on = true;
    const leave = vi.fn();
    render(
      <ErrorBoundary region="discussion-room" actions={<button type="button" onClick={leave}>离开</button>}>
        <Flaky />
      </ErrorBoundary>,
    );
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: '离开' }));
    expect(leave).toHaveBeenCalledOnce();
  });
});

describe('the fault hook', () => {
  it('throws in the named region on its next render only, until the fault is caught', () => {
    const view = render(<TwoRegions />);
    globals[FAULT_KEY] = 'module:contacts';
    expect(region('list').queryByText('出错了')).toBeNull();

    view.rerender(<TwoRegions />);
    expect(region('list').getByText('出错了')).toBeTruthy();
    expect(region('chat').getByText('会话窗口')).toBeTruthy();
    expect(loggedFor('module:contacts')).toHaveLength(1);
    expect(globals[FAULT_KEY]).toBeUndefined();

    fireEvent.click(region('list').getByRole('button', { name: '重试' }));
    expect(region('list').getByRole('button', { name: '点了0次' })).toBeTruthy();
  });

  it('shows a one-off fault of the very render that brought a new key', () => {
    const view = render(<TwoRegions chatKey="c1" />);
    globals[FAULT_KEY] = 'chat-window';
    view.rerender(<TwoRegions chatKey="c2" />);
    expect(region('chat').getByText('出错了')).toBeTruthy();
  });
});

describe('Modal', () => {
  it('keeps the head of a dialog whose body failed, so it still closes', () => {
    fault.on = true;
    function Page() {
      const [open, setOpen] = useState(true);
      return (
        <Modal open={open} title="管理侧边栏" onClose={() => setOpen(false)}>
          <Flaky />
        </Modal>
      );
    }
    render(<Page />);
    const dialog = screen.getByRole('dialog', { name: '管理侧边栏' });
    expect(within(dialog).getByText('出错了')).toBeTruthy();
    expect(loggedFor('dialog:管理侧边栏')).toHaveLength(1);

    fault.on = false;
    fireEvent.click(within(dialog).getByRole('button', { name: '重试' }));
    expect(within(dialog).getByText('会话窗口')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '关闭' }));
    act(finishExits);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
