import clsx from 'clsx';
import { Ellipsis } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import { useAuth } from '../../account/AuthProvider';
import { useChatSelector } from '../../messaging/store';
import { accountIdentity } from '../identity';
import { CountBadge, useBadgePulse } from '../../kit';
import type { ModuleKey } from '../../navigation';
import { NAV_MODULE_BY_KEY } from '../modules';
import { Avatar } from '../../account/avatar/Avatar';
import { AccountDialogs } from './AccountDialogs';
import { AccountMenu, type AccountDialog } from './AccountMenu';
import type { RailBadges } from './badges';
import { MoreMenu } from './MoreMenu';
import { moreModules, railModules } from './navPrefs';
import { SidebarManagerDialog } from './SidebarManagerDialog';
import { useNavPrefs } from './useNavPrefs';

export interface NavRailProps {
  active: ModuleKey;
  onChange: (module: ModuleKey) => void;
  badges: RailBadges;
}

export function NavRail({ active, onChange, badges }: NavRailProps) {
  const { user } = useAuth();
  const { me, ready } = useChatSelector((s) => ({ me: s.me, ready: s.ready }));
  const identity = useMemo(() => accountIdentity(user, me), [user, me]);
  const prefs = useNavPrefs();
  const [accountOpen, setAccountOpen] = useState(false);
  const [moreOpen, setMoreOpen] = useState(false);
  const [managerOpen, setManagerOpen] = useState(false);
  const [dialog, setDialog] = useState<AccountDialog | null>(null);
  const railRef = useRef<HTMLElement>(null);
  const avatarRef = useRef<HTMLButtonElement>(null);
  const moreRef = useRef<HTMLButtonElement>(null);

  // The counts of the first load are not news; only growth after it pops.
  useBadgePulse(railRef, badges, ready);

  const onRail = railModules(prefs.order, prefs.pinned);
  const inMore = moreModules(prefs.order, prefs.pinned);

  return (
    <nav ref={railRef} className="nav-rail" data-nuvik-drag-region>
      <div className="nav-anchor">
        <button
          ref={avatarRef}
          type="button"
          className="nav-avatar"
          title={`${identity.displayName}（在线）`}
          aria-label={`${identity.displayName}（在线）`}
          aria-expanded={accountOpen}
          onClick={() => setAccountOpen((open) => !open)}
        >
          <Avatar name={identity.displayName} color={identity.avatarColor} userId={identity.userId} size={34} online />
        </button>
        <AccountMenu
          open={accountOpen}
          onClose={() => setAccountOpen(false)}
          toggleRef={avatarRef}
          identity={identity}
          accountUserId={user?.id ?? null}
          onOpenDialog={setDialog}
        />
      </div>
      <div className="nav-modules">
        {onRail.map((key) => {
          const { label, icon: Icon } = NAV_MODULE_BY_KEY[key];
          const isActive = key === active;
          return (
            <button
              key={key}
              type="button"
              className={clsx('nav-btn', isActive && 'active')}
              aria-current={isActive ? 'page' : undefined}
              data-module={key}
              onClick={() => onChange(key)}
            >
              <span className="nav-icon">
                <Icon size={22} strokeWidth={isActive ? 2 : 1.7} aria-hidden="true" />
                <CountBadge count={badges[key] ?? 0} badgeKey={key} className="nav-badge" />
              </span>
              <span className="nav-label">{label}</span>
            </button>
          );
        })}
        <div className="nav-anchor">
          <button
            ref={moreRef}
            type="button"
            className={clsx('nav-btn', !onRail.includes(active) && 'active', moreOpen && 'open')}
            aria-expanded={moreOpen}
            onClick={() => setMoreOpen((open) => !open)}
          >
            <span className="nav-icon">
              <Ellipsis size={22} strokeWidth={1.7} aria-hidden="true" />
            </span>
            <span className="nav-label">更多</span>
          </button>
          <MoreMenu
            open={moreOpen}
            onClose={() => setMoreOpen(false)}
            toggleRef={moreRef}
            modules={inMore}
            active={active}
            onChoose={onChange}
            onManage={() => setManagerOpen(true)}
          />
        </div>
      </div>
      <SidebarManagerDialog open={managerOpen} onClose={() => setManagerOpen(false)} prefs={prefs} />
      <AccountDialogs open={dialog} onClose={() => setDialog(null)} identity={identity} onNavigate={onChange} />
    </nav>
  );
}
