import { Search } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useAuth } from '../../account/AuthProvider';
import { useChatSelector } from '../../messaging/store';
import { isDesktopHost } from '../../theme/platform';
import { accountIdentity, titleNickname } from '../identity';
import type { Navigate } from '../../navigation';
import { SearchPalette } from '../palette/SearchPalette';
import { usePaletteShortcut } from './usePaletteShortcut';
import { WindowButtons } from './WindowButtons';

export interface TitleBarProps {
  onNavigate: Navigate;
}

export function TitleBar({ onNavigate }: TitleBarProps) {
  const { user } = useAuth();
  const { me } = useChatSelector((s) => ({ me: s.me }));
  const identity = useMemo(() => accountIdentity(user, me), [user, me]);
  const nickname = titleNickname(identity);
  const [paletteOpen, setPaletteOpen] = useState(false);
  usePaletteShortcut(() => setPaletteOpen(true));

  return (
    <header className="tb-root" data-nuvik-drag-region>
      <div className="tb-identity">
        {nickname !== '' && (
          <span className="tb-nickname ellipsis" title={nickname} data-nuvik-drag-region>
            {nickname}
          </span>
        )}
        {identity.signature !== '' && (
          <span className="tb-signature ellipsis" title={identity.signature} data-nuvik-drag-region>
            {identity.signature}
          </span>
        )}
      </div>
      <button type="button" className="tb-search" onClick={() => setPaletteOpen(true)}>
        <Search size={14} aria-hidden="true" />
        <span className="tb-search-text">搜索会话、联系人</span>
        <kbd className="tb-search-key">Ctrl K</kbd>
      </button>
      {/* Only the desktop host has a window to drive. */}
      {isDesktopHost && <WindowButtons />}
      <SearchPalette open={paletteOpen} onClose={() => setPaletteOpen(false)} onNavigate={onNavigate} />
    </header>
  );
}
