import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import type { ThemeChoice } from '../../theme/theme';

export interface ThemeButton {
  value: ThemeChoice;
  label: string;
  icon: LucideIcon;
}

export const THEME_CHOICES: readonly ThemeButton[] = [
  { value: 'light', label: '浅色', icon: Sun },
  { value: 'dark', label: '深色', icon: Moon },
  { value: 'system', label: '跟随系统', icon: Monitor },
];
