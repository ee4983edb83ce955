import clsx from 'clsx';
import { ChevronDown, ChevronUp, Lock } from 'lucide-react';
import { Modal } from '../../kit';
import { NAV_MODULE_BY_KEY, REQUIRED_MODULES } from '../modules';
import type { NavPrefs } from './useNavPrefs';

export interface SidebarManagerDialogProps {
  open: boolean;
  onClose: () => void;
  prefs: NavPrefs;
}

export function SidebarManagerDialog({ open, onClose, prefs }: SidebarManagerDialogProps) {
  const { order, pinned, move, togglePin } = prefs;
  return (
    <Modal open={open} title="管理侧边栏" onClose={onClose} cardClassName="snm-card">
      <div className="snm-body">
        <div className="snm-section">必选（位置固定）</div>
        {REQUIRED_MODULES.map((key) => {
          const { label, icon: Icon } = NAV_MODULE_BY_KEY[key];
          return (
            <div key={key} className="snm-row">
              <Icon size={18} aria-hidden="true" />
              <span className="snm-label">{label}</span>
              <span className="snm-lock">
                <Lock size={12} aria-hidden="true" />
                必选
              </span>
            </div>
          );
        })}
        <div className="snm-section">可选（可固定 / 排序）</div>
        {order.map((key, index) => {
          const { label, icon: Icon } = NAV_MODULE_BY_KEY[key];
          const isPinned = pinned.includes(key);
          return (
            <div key={key} className="snm-row">
              <Icon size={18} aria-hidden="true" />
              <span className="snm-label">{label}</span>
              <button
                type="button"
                className="icon-btn"
                aria-label={`上移${label}`}
                disabled={index === 0}
                onClick={() => move(key, -1)}
              >
                <ChevronUp size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="icon-btn"
                aria-label={`下移${label}`}
                disabled={index === order.length - 1}
                onClick={() => move(key, 1)}
              >
                <ChevronDown size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                role="switch"
                aria-checked={isPinned}
                aria-label={isPinned ? `从侧边栏隐藏${label}` : `固定到侧边栏${label}`}
                className={clsx('kit-switch snm-switch', isPinned && 'on')}
                onClick={() => togglePin(key)}
              >
                <span className="kit-switch-knob snm-switch-knob" />
              </button>
            </div>
          );
        })}
      </div>
    </Modal>
  );
}
