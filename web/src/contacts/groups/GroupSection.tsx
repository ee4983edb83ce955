import clsx from 'clsx';
import { Minus, Plus } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { fadeIn } from '../../theme/motion';
import { GroupList, type GroupListProps } from './GroupList';
import type { GroupCreation } from './useGroupCreation';

export interface GroupSectionProps extends GroupListProps {
  title: string;
  creation: GroupCreation;
}

/** Fades an element in each time it appears. */
function useFadeInOnShow<T extends HTMLElement>(shown: boolean) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    if (shown && ref.current) fadeIn(ref.current);
  }, [shown]);
  return ref;
}

/** A side-column section: its title with the add button, the inline creation field and the group list. */
export function GroupSection({ title, creation, ...list }: GroupSectionProps) {
  const fieldRef = useFadeInOnShow<HTMLInputElement>(creation.shown);
  const errorRef = useFadeInOnShow<HTMLDivElement>(creation.error !== null);

  useLayoutEffect(() => {
    if (creation.shown) fieldRef.current?.focus();
  }, [creation.shown, fieldRef]);

  return (
    <section className="ct-side-section">
      <div className="ct-side-title">
        <span>{title}</span>
        <button
          type="button"
          className={clsx('icon-btn ct-side-add', creation.shown && 'active')}
          title={creation.shown ? '收起' : '新建分组'}
          aria-label={creation.shown ? '收起' : '新建分组'}
          // The field's blur would hide it before this click could.
          onMouseDown={(event) => event.preventDefault()}
          onClick={creation.toggle}
        >
          {creation.shown ? <Minus size={14} /> : <Plus size={14} />}
        </button>
      </div>
      {creation.shown ? (
        <div className="ct-create">
          {creation.assignConvId !== null ? <div className="ct-create-hint">创建后将把该群聊归入新分组</div> : null}
          <input
            ref={fieldRef}
            className="ct-create-input"
            placeholder="分组名，回车创建，Esc 取消"
            value={creation.text}
            disabled={creation.busy}
            onChange={(event) => creation.setText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                event.preventDefault();
                void creation.submit();
              } else if (event.key === 'Escape') {
                event.preventDefault();
                event.stopPropagation();
                creation.hide();
              }
            }}
            onBlur={() => {
              if (creation.text.trim() === '') creation.hide();
            }}
          />
          {creation.error !== null ? (
            <div ref={errorRef} className="ct-create-error">
              {creation.error}
            </div>
          ) : null}
        </div>
      ) : null}
      <GroupList {...list} />
    </section>
  );
}
