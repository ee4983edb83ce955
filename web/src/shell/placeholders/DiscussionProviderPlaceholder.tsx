import type { ReactNode } from 'react';
import type { ModuleKey, Navigate } from '../modules';

/** Stands where the discussion provider mounts, around every module, until rooms exist. */
export function DiscussionProviderPlaceholder({ children }: { onNavigate: Navigate; activeModule: ModuleKey; children: ReactNode }) {
  return <>{children}</>;
}
