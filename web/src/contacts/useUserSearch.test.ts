// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError, type User } from '../messaging/api';
import { user } from '../messaging/store/fixtures.test-support';
import { useUserSearch, type UserSearchFunction } from './useUserSearch';
import { deferred } from '../deferred.test-support';

function renderSearch(searchFunction: UserSearchFunction) {
  return renderHook(() => useUserSearch(searchFunction));
}

describe('useUserSearch', () => {
  it('searches the trimmed query by default and ignores blank text', async () => {
    const found = [user('u1')];
    const searchFunction = vi.fn<UserSearchFunction>().mockResolvedValue(found);
    const { result } = renderSearch(searchFunction);
    expect(result.current.hits).toBeNull();

    await act(() => result.current.search('   '));
    expect(searchFunction).not.toHaveBeenCalled();
    expect(result.current.searching).toBe(false);

    act(() => result.current.setQuery('  lin  '));
    await act(() => result.current.search());
    expect(searchFunction).toHaveBeenCalledWith('lin');
    expect(result.current).toMatchObject({ hits: found, searching: false, error: null });
  });

  it.each([
    ['the server message of an ApiError', new ApiError(400, 'BAD_QUERY', '请输入用户名或邮箱'), '请输入用户名或邮箱'],
    ['a fixed text for anything else', new TypeError('boom'), '搜索失败，请稍后重试'],
  ])('a failure empties the hits and shows %s', async (_name, failure, text) => {
    const { result } = renderSearch(() => Promise.reject(failure));
    await act(() => result.current.search('lin'));
    expect(result.current).toMatchObject({ hits: [], searching: false, error: text });
  });

  it('a success after a failure clears the error', async () => {
    const searchFunction = vi
      .fn<UserSearchFunction>()
      .mockRejectedValueOnce(new TypeError('down'))
      .mockResolvedValueOnce([user('u2')]);
    const { result } = renderSearch(searchFunction);
    await act(() => result.current.search('a'));
    await act(() => result.current.search('b'));
    expect(result.current.error).toBeNull();
    expect(result.current.hits?.map((hit) => hit.id)).toEqual(['u2']);
  });

  it('keeps only the latest search: an earlier reply landing last changes nothing', async () => {
    const first = deferred<User[]>();
    const second = deferred<User[]>();
    const replies = [first.promise, second.promise];
    const { result } = renderSearch(() => replies.shift()!);
    let firstRun!: Promise<void>;
    let secondRun!: Promise<void>;
    act(() => {
      firstRun = result.current.search('first');
      secondRun = result.current.search('second');
    });
    await act(async () => {
      second.resolve([user('u_second')]);
      await secondRun;
    });
    expect(result.current.searching).toBe(false);
    await act(async () => {
      first.reject(new TypeError('late failure'));
      await firstRun;
    });
    expect(result.current).toMatchObject({ searching: false, error: null });
    expect(result.current.hits?.map((hit) => hit.id)).toEqual(['u_second']);
  });

  it('an earlier search settling first does not end the running one', async () => {
    const first = deferred<User[]>();
    const second = deferred<User[]>();
    const replies = [first.promise, second.promise];
    const { result } = renderSearch(() => replies.shift()!);
    let firstRun!: Promise<void>;
    act(() => {
      firstRun = result.current.search('first');
      void result.current.search('second');
    });
    await act(async () => {
      first.resolve([user('u_first')]);
      await firstRun;
    });
    expect(result.current).toMatchObject({ searching: true, hits: null });
  });

  it('reset drops a running search and clears hits and error', async () => {
    const pending = deferred<User[]>();
    const { result } = renderSearch(() => pending.promise);
    let run!: Promise<void>;
    act(() => {
      run = result.current.search('lin');
    });
    act(() => result.current.reset());
    expect(result.current).toMatchObject({ searching: false, hits: null, error: null });
    await act(async () => {
      pending.resolve([user('u1')]);
      await run;
    });
    expect(result.current.hits).toBeNull();
  });
});
