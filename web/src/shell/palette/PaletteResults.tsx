import clsx from 'clsx';
import { useEffect, useRef } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { rowKey, type PaletteRow } from './rows';

export interface PaletteGroup {
  label: string;
  rows: PaletteRow[];
}

export interface PaletteResultsProps {
  groups: PaletteGroup[];
  searching: boolean;
  /** Index into the rows of all groups, in order. */
  highlight: number;
  onHighlight: (index: number) => void;
  onChoose: (row: PaletteRow) => void;
}

export function PaletteResults({ groups, searching, highlight, onHighlight, onChoose }: PaletteResultsProps) {
  const highlightedRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    highlightedRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [highlight, groups]);

  const shown = groups.filter((group) => group.rows.length > 0);
  if (shown.length === 0) {
    return <div className="sp-empty">{searching ? '搜索中…' : '未找到相关会话、联系人或消息'}</div>;
  }
  let index = 0;
  return (
    <div className="sp-results" role="listbox" aria-label="搜索结果">
      {shown.map((group) => (
        <div key={group.label} className="sp-group">
          <div className="sp-group-label">{group.label}</div>
          {group.rows.map((row) => {
            const rowIndex = index++;
            const isHighlighted = rowIndex === highlight;
            return (
              <button
                key={rowKey(row)}
                ref={isHighlighted ? highlightedRef : undefined}
                type="button"
                role="option"
                aria-selected={isHighlighted}
                className={clsx('sp-row', isHighlighted && 'active')}
                onMouseMove={() => {
                  if (!isHighlighted) onHighlight(rowIndex);
                }}
                onClick={() => onChoose(row)}
              >
                <Avatar
                  name={row.avatar.name}
                  ownName={row.avatar.ownName}
                  color={row.avatar.color}
                  userId={row.avatar.userId}
                  online={row.avatar.online}
                  emoji={row.avatar.glyph}
                  imageUrl={row.avatar.imageUrl ?? undefined}
                  size={36}
                />
                <span className="sp-row-text">
                  <span className="sp-row-title ellipsis">{row.title}</span>
                  {row.sub !== '' && <span className="sp-row-sub ellipsis">{row.sub}</span>}
                </span>
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
}
