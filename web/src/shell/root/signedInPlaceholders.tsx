import type { ReactNode } from 'react';
import { useAuth } from '../../account/AuthProvider';

// Stand-ins for the signed-in tree (chat store, call provider, main shell) until those land.
// They mount in the real places, keyed by the token, so the gate's remounting holds already.

export function ChatStorePlaceholder({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function CallProviderPlaceholder({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function MainShellPlaceholder({ initialModule }: { initialModule: string }) {
  const { user, signOut } = useAuth();
  return (
    <main className="app-root" data-module={initialModule}>
      <span className="app-placeholder-name">{user?.name || user?.username || '纽维账号'}</span>
      <button type="button" className="btn-plain" onClick={() => void signOut()}>
        退出登录
      </button>
    </main>
  );
}
