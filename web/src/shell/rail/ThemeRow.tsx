import clsx from 'clsx';
import { Moon } from 'lucide-react';
import { useState } from 'react';
import { readTheme, setTheme } from '../../theme/theme';
import { THEME_CHOICES } from './themeChoices';

/** The theme segment of the account menu; it starts from the stored choice each time it mounts. */
export function ThemeRow() {
  const [choice, setChoice] = useState(readTheme);
  return (
    <div className="acct-theme">
      <span className="acct-theme-label">
        <Moon size={16} aria-hidden="true" />
        深色模式
      </span>
      <div className="acct-theme-seg" role="group" aria-label="深色模式">
        {THEME_CHOICES.map(({ value, label, icon: Icon }) => (
          <button
            key={value}
            type="button"
            className={clsx('kit-ghost-btn acct-theme-btn', choice === value && 'active')}
            title={label}
            aria-label={label}
            aria-pressed={choice === value}
            onClick={() => {
              setTheme(value);
              setChoice(value);
            }}
          >
            <Icon size={14} aria-hidden="true" />
          </button>
        ))}
      </div>
    </div>
  );
}
