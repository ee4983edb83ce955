import clsx from 'clsx';
import { History, LogIn, Plus, RefreshCw } from 'lucide-react';
import { useState } from 'react';
import { useDiscussion } from '../provider/useDiscussion';
import { CreateDiscussionDialog } from './CreateDiscussionDialog';
import { DiscussionCard } from './DiscussionCard';
import { DiscussionHistoryDialog } from './DiscussionHistoryDialog';
import { DISCUSSION_TYPES, emptyLobbyText, filterDiscussions, type DiscussionFilter } from './discussionTypes';
import { JoinDiscussionDialog } from './JoinDiscussionDialog';
import { useDiscussionList } from './useDiscussionList';

export interface DiscussionLobbyProps {
  /** The discussion module is the one shown; the list is polled only then. */
  active: boolean;
}

type LobbyDialog = 'create' | 'join' | 'history' | null;

const FILTERS: readonly { key: DiscussionFilter; label: string }[] = [
  { key: 'all', label: '全部' },
  ...DISCUSSION_TYPES,
];

/** The live public rooms, their type filter and the ways to start, join or look back. */
export function DiscussionLobby({ active }: DiscussionLobbyProps) {
  const { join } = useDiscussion();
  const list = useDiscussionList(active);
  const [filter, setFilter] = useState<DiscussionFilter>('all');
  const [dialog, setDialog] = useState<LobbyDialog>(null);
  const close = () => setDialog(null);

  const listBody = () => {
    if (list.discussions === null) return <div className="dlob-empty">正在加载讨论…</div>;
    const shown = filterDiscussions(list.discussions, filter);
    if (shown.length === 0) return <div className="dlob-empty">{emptyLobbyText(filter)}</div>;
    return (
      <div className="dlob-list">
        {shown.map((discussion) => (
          <DiscussionCard key={discussion.id} discussion={discussion} onJoin={() => void join(discussion.id)} />
        ))}
      </div>
    );
  };

  return (
    <div className="kit-pane dlob-root">
      <div className="kit-pane-head dlob-head">
        <span className="kit-pane-title dlob-title">讨论</span>
        <span className="dlob-head-actions">
          <button type="button" className="btn-plain dlob-history-btn" onClick={() => setDialog('history')}>
            <History size={15} aria-hidden />
            历史会议
          </button>
          <button
            type="button"
            className={clsx('icon-btn', list.refreshing && 'dlob-refreshing')}
            title="刷新"
            aria-label="刷新"
            onClick={list.refresh}
          >
            <RefreshCw size={17} />
          </button>
        </span>
      </div>
      <div className="dlob-scroll scroll-area">
        <div className="dlob-body">
          <div className="dlob-actions">
            <button type="button" className="dlob-action" onClick={() => setDialog('join')}>
              <span className="dlob-action-icon is-join">
                <LogIn size={22} aria-hidden />
              </span>
              <span className="dlob-action-text">
                <span className="dlob-action-title">加入讨论</span>
                <span className="dlob-action-note">输入讨论码加入</span>
              </span>
            </button>
            <button type="button" className="dlob-action" onClick={() => setDialog('create')}>
              <span className="dlob-action-icon is-create">
                <Plus size={22} aria-hidden />
              </span>
              <span className="dlob-action-text">
                <span className="dlob-action-title">发起讨论</span>
                <span className="dlob-action-note">生成讨论码，邀请他人</span>
              </span>
            </button>
          </div>
          <div className="dlob-filters" role="group" aria-label="讨论类型">
            {FILTERS.map((entry) => (
              <button
                key={entry.key}
                type="button"
                className={clsx('kit-chip dlob-chip', filter === entry.key && 'is-active')}
                aria-pressed={filter === entry.key}
                onClick={() => setFilter(entry.key)}
              >
                {entry.label}
              </button>
            ))}
          </div>
          {listBody()}
        </div>
      </div>
      <CreateDiscussionDialog open={dialog === 'create'} onClose={close} />
      <JoinDiscussionDialog open={dialog === 'join'} onClose={close} />
      <DiscussionHistoryDialog open={dialog === 'history'} onClose={close} />
    </div>
  );
}
