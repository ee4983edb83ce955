import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useRowActions } from './useRowActions';
import { deferred } from '../deferred.test-support';

const apiError = (message: string) => Object.assign(new Error(message), { name: 'ApiError', status: 403 });

describe('useRowActions', () => {
  it('keeps rows apart: each busy flag ends with its own action, each error stays on its row', async () => {
    const { result } = renderHook(() => useRowActions());
    const first = deferred();
    const second = deferred();
    let firstRun!: Promise<void>;
    let secondRun!: Promise<void>;
    act(() => {
      firstRun = result.current.run('u1', () => first.promise);
      secondRun = result.current.run('u2', () => second.promise);
    });
    expect(result.current.busy).toEqual({ u1: true, u2: true });

    await act(async () => {
      first.reject(new TypeError('network stack exploded'));
      await firstRun;
    });
    expect(result.current.busy).toEqual({ u2: true });
    expect(result.current.rowErrors).toEqual({ u1: '操作失败，请稍后重试' });

    await act(async () => {
      second.reject(apiError('对方已拒绝'));
      await secondRun;
    });
    expect(result.current.busy).toEqual({});
    expect(result.current.rowErrors).toEqual({ u1: '操作失败，请稍后重试', u2: '对方已拒绝' });
  });

  it('a new run clears the row’s old error, success leaves none, and reset empties both maps', async () => {
    const { result } = renderHook(() => useRowActions());
    await act(() => result.current.run('u1', () => Promise.reject(apiError('失败了'))));
    expect(result.current.rowErrors).toEqual({ u1: '失败了' });

    const pending = deferred();
    let run!: Promise<void>;
    act(() => {
      run = result.current.run('u1', () => pending.promise);
    });
    expect(result.current.rowErrors).toEqual({});
    await act(async () => {
      pending.resolve();
      await run;
    });
    expect(result.current).toMatchObject({ busy: {}, rowErrors: {} });

    await act(() => result.current.run('u2', () => Promise.reject(new Error('x'))));
    act(() => {
      void result.current.run('u3', () => new Promise(() => {}));
    });
    act(() => result.current.reset());
    expect(result.current).toMatchObject({ busy: {}, rowErrors: {} });
  });

  it('does not pass a failure on', async () => {
    const { result } = renderHook(() => useRowActions());
    await act(async () => {
      await expect(result.current.run('u1', () => Promise.reject(new Error('x')))).resolves.toBeUndefined();
    });
  });
});
