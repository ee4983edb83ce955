import { Aperture, BookUser, MessageCircle, MessagesSquare, type LucideIcon } from 'lucide-react';
import type { ModuleKey } from '../navigation';

// The modules the rail switches between. The required ones always stand first, in this order;
// the optional ones are the user's to pin and order.

export interface NavModule {
  key: ModuleKey;
  label: string;
  icon: LucideIcon;
}

export const NAV_MODULES: readonly NavModule[] = [
  { key: 'messenger', label: '消息', icon: MessageCircle },
  { key: 'contacts', label: '通讯录', icon: BookUser },
  { key: 'moments', label: '朋友圈', icon: Aperture },
  { key: 'discussion', label: '讨论', icon: MessagesSquare },
];

export const REQUIRED_MODULES: readonly ModuleKey[] = ['messenger', 'contacts', 'moments'];
export const OPTIONAL_MODULES: readonly ModuleKey[] = ['discussion'];

export const NAV_MODULE_BY_KEY: Readonly<Record<ModuleKey, NavModule>> = {
  messenger: NAV_MODULES[0]!,
  contacts: NAV_MODULES[1]!,
  moments: NAV_MODULES[2]!,
  discussion: NAV_MODULES[3]!,
};
