import { useCallback, useState } from 'react';
import type { ModuleKey } from '../../navigation';
import {
  effectiveOrder,
  moveModule,
  NAV_ORDER_KEY,
  NAV_PINNED_KEY,
  readModuleList,
  togglePinned,
  writeModuleList,
} from './navPrefs';

export interface NavPrefs {
  /** Every optional module, in the user's order. */
  order: ModuleKey[];
  pinned: ModuleKey[];
  move(key: ModuleKey, delta: -1 | 1): void;
  togglePin(key: ModuleKey): void;
}

const local = () => window.localStorage;

export function useNavPrefs(): NavPrefs {
  const [order, setOrder] = useState(() => effectiveOrder(readModuleList(local, NAV_ORDER_KEY)));
  const [pinned, setPinned] = useState(() => readModuleList(local, NAV_PINNED_KEY));

  const move = useCallback((key: ModuleKey, delta: -1 | 1) => {
    setOrder((current) => {
      const next = moveModule(current, key, delta);
      writeModuleList(local, NAV_ORDER_KEY, next);
      return next;
    });
  }, []);

  const togglePin = useCallback((key: ModuleKey) => {
    setPinned((current) => {
      const next = togglePinned(current, key);
      writeModuleList(local, NAV_PINNED_KEY, next);
      return next;
    });
  }, []);

  return { order, pinned, move, togglePin };
}
