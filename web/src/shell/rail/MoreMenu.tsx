import clsx from 'clsx';
import type { RefObject } from 'react';
import { useDismiss } from '../../kit';
import type { ModuleKey } from '../../navigation';
import { NAV_MODULE_BY_KEY } from '../modules';
import { usePopover } from './usePopover';

export interface MoreMenuProps {
  open: boolean;
  onClose: () => void;
  toggleRef: RefObject<HTMLElement | null>;
  /** The optional modules not on the rail, in the user's order. */
  modules: readonly ModuleKey[];
  active: ModuleKey;
  onChoose: (module: ModuleKey) => void;
  onManage: () => void;
}

export function MoreMenu({ open, onClose, toggleRef, modules, active, onChoose, onManage }: MoreMenuProps) {
  const { ref, mounted } = usePopover<HTMLDivElement>(open);
  useDismiss([ref, toggleRef], onClose, { enabled: open });
  if (!mounted) return null;
  return (
    <div ref={ref} className="kit-popover nav-more-menu" role="menu" aria-label="更多" data-nuvik-no-drag>
      {modules.length === 0 ? (
        <div className="nav-more-empty">没有更多菜单了</div>
      ) : (
        modules.map((key) => {
          const { label, icon: Icon } = NAV_MODULE_BY_KEY[key];
          return (
            <button
              key={key}
              type="button"
              role="menuitem"
              className={clsx('kit-row ctx-menu-item', key === active && 'nav-more-active')}
              onClick={() => {
                onChoose(key);
                onClose();
              }}
            >
              <Icon size={16} aria-hidden="true" />
              {label}
            </button>
          );
        })
      )}
      <div className="ctx-menu-sep" />
      <button
        type="button"
        role="menuitem"
        className="kit-row ctx-menu-item"
        onClick={() => {
          onClose();
          onManage();
        }}
      >
        管理侧边栏
      </button>
    </div>
  );
}
