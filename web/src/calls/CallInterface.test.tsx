import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { CallInterface } from './CallInterface';
import { CHEN, fakeCallDeps } from './callFakes.test-support';
import { INITIAL_CALL_VIEW, type CallPhase } from './callRules';
import { CallSession } from './callSession';

vi.mock('../theme/motion', async () => ({
  ...(await vi.importActual<object>('../theme/motion')),
  ...(await import('../kit/motionStub.test-support')).motionStub,
}));
vi.mock('../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

const globals = globalThis as Record<string, unknown>;
let consoleError: MockInstance<typeof console.error>;
beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  consoleError.mockRestore();
  delete globals.__NUVIK_FAULT__;
});

describe('a call whose window fails to draw', () => {
  it.each<[CallPhase, 'hangup' | 'decline']>([
    ['active', 'hangup'],
    ['incoming', 'decline'],
  ])('while %s still ends the call through its panel (%s)', (phase, ending) => {
    const session = new CallSession(fakeCallDeps().deps);
    const end = vi.spyOn(session, ending).mockImplementation(() => undefined);
    globals.__NUVIK_FAULT__ = 'call';
    render(<CallInterface view={{ ...INITIAL_CALL_VIEW, phase, peer: CHEN }} session={session} />);

    const panel = screen.getByRole('alert');
    expect(panel.closest('.call-float')).not.toBeNull();
    expect(panel.textContent).toContain('出错了');
    fireEvent.click(within(panel).getByTitle('挂断'));
    expect(end).toHaveBeenCalledOnce();
    fireEvent.click(within(panel).getByRole('button', { name: '重试' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(CHEN.name)).toBeTruthy();
  });
});
