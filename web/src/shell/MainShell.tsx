import { Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { DiscussionProvider } from '../discussions/provider/DiscussionProvider';
import { ErrorBoundary } from '../kit/ErrorBoundary';
import { MessengerPage } from '../conversations/MessengerPage';
import { useMessageNotifications, useUnreadBadge } from '../conversations/notifications';
import { useChatSelector, type ChatStoreValue } from '../messaging/store';
import type { ModuleKey } from '../navigation';
import { ContactsPage, DiscussionModule, MomentsPage } from './lazyModules';
import { keepsNativeContextMenu, revealPane } from './moduleSwitch';
import { railBadges } from './rail/badges';
import { NavRail } from './rail/NavRail';
import { TitleBar } from './titlebar/TitleBar';

export interface MainShellProps {
  initialModule?: ModuleKey;
}

const PANES: readonly ModuleKey[] = ['messenger', 'contacts', 'moments', 'discussion'];

const pickCounts = (s: ChatStoreValue) => ({
  totalUnread: s.totalUnread,
  pendingIncomingCount: s.pendingIncomingCount,
  joinReqBadgeTotal: s.joinReqBadgeTotal,
  momentsBadge: s.momentsBadge,
});

/** The signed-in interface: the rail, the title bar and the four module panes, all kept mounted. */
export function MainShell({ initialModule = 'messenger' }: MainShellProps) {
  const counts = useChatSelector(pickCounts);
  const [active, setActive] = useState<ModuleKey>(initialModule);
  const navigate = useCallback((module: ModuleKey) => setActive(module), []);
  const paneRefs = useRef(new Map<ModuleKey, HTMLDivElement>());
  const shownRef = useRef(active);

  useMessageNotifications();
  useUnreadBadge(counts.totalUnread);

  useLayoutEffect(() => {
    if (shownRef.current === active) return;
    shownRef.current = active;
    const pane = paneRefs.current.get(active);
    if (pane) revealPane(pane);
  }, [active]);

  // The shell's own menus are drawn by the page; the web view's menu would only get in the way.
  useEffect(() => {
    const listener = (event: MouseEvent) => {
      if (!keepsNativeContextMenu(event.target)) event.preventDefault();
    };
    document.addEventListener('contextmenu', listener);
    return () => document.removeEventListener('contextmenu', listener);
  }, []);

  const badges = railBadges(counts);
  const pane = (key: ModuleKey) => {
    switch (key) {
      case 'messenger':
        return <MessengerPage active={active === key} onNavigate={navigate} />;
      case 'contacts':
        return <ContactsPage active={active === key} onNavigate={navigate} />;
      case 'moments':
        return <MomentsPage active={active === key} />;
      case 'discussion':
        return <DiscussionModule active={active === key} />;
    }
  };

  return (
    <DiscussionProvider onNavigate={navigate} activeModule={active}>
      <div className="app-root">
        <NavRail active={active} onChange={navigate} badges={badges} />
        <div className="app-main">
          <TitleBar onNavigate={navigate} />
          <div className="app-content">
            {PANES.map((key) => (
              <div
                key={key}
                ref={(element) => {
                  if (element) paneRefs.current.set(key, element);
                  else paneRefs.current.delete(key);
                }}
                className="app-pane"
                data-pane={key}
                hidden={active !== key}
              >
                <ErrorBoundary region={`module:${key}`}>
                  <Suspense fallback={null}>{pane(key)}</Suspense>
                </ErrorBoundary>
              </div>
            ))}
          </div>
        </div>
      </div>
    </DiscussionProvider>
  );
}
