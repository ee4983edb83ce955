import { useEffect, useState } from 'react';
import type { User, UserRelation } from '../../messaging';
import { apiGetUser } from '../../messaging/api/endpoints/users';
import { profileLoadErrorText } from './profileRules';

export type ProfileLoad =
  | { status: 'loading' }
  | { status: 'failed'; error: string }
  | { status: 'loaded'; user: User; relation: UserRelation | null };

export interface ProfileUser {
  /** Grows with every user id shown, also the same one shown again after closing. */
  session: number;
  load: ProfileLoad;
  setRelation: (relation: UserRelation) => void;
}

const LOADING: ProfileLoad = { status: 'loading' };

interface Shown {
  userId: string | null;
  session: number;
  load: ProfileLoad;
}

/**
 * The messaging server's record of the user shown, loaded anew for each user id. An answer
 * for an id no longer shown is dropped; a null id keeps what was shown, for the exit animation.
 */
export function useProfileUser(userId: string | null): ProfileUser {
  const [shown, setShown] = useState<Shown>({ userId, session: 0, load: LOADING });
  if (shown.userId !== userId) {
    setShown(userId === null ? { ...shown, userId } : { userId, session: shown.session + 1, load: LOADING });
  }

  useEffect(() => {
    if (userId === null) return;
    const controller = new AbortController();
    const settle = (load: ProfileLoad) => {
      if (!controller.signal.aborted) setShown((current) => (current.userId === userId ? { ...current, load } : current));
    };
    apiGetUser(userId, { signal: controller.signal }).then(
      ({ user }) => settle({ status: 'loaded', user, relation: user.relation ?? null }),
      (error: unknown) => settle({ status: 'failed', error: profileLoadErrorText(error) }),
    );
    return () => controller.abort();
  }, [userId]);

  const setRelation = (relation: UserRelation) =>
    setShown((current) =>
      current.load.status === 'loaded' ? { ...current, load: { ...current.load, relation } } : current,
    );

  return { session: shown.session, load: shown.load, setRelation };
}
