import { useEffect, useState } from 'react';
import { watchMaximized } from './windowControls';

export function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => watchMaximized(setMaximized), []);
  return maximized;
}
