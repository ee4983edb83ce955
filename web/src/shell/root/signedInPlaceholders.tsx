import type { ReactNode } from 'react';

// Stands in for the call provider until it lands; it mounts in its real place, inside the
// token-keyed signed-in tree.

export function CallProviderPlaceholder({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
