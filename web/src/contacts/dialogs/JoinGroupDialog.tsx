import { CircleCheck } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { GroupSearchHit } from '../../messaging/api';
import { useChatSelector } from '../../messaging/store';
import { Modal } from '../../kit';
import { groupGlyph } from '../../theme/format';
import { failureText, isConfirmingEnter } from './dialogRules';
import { JOIN_FAILED_TEXT, JOIN_FIELD_MAX_LENGTH, JOIN_NOTE_MAX_LENGTH, readJoinInput } from './groupRules';
import { useGroupSearch } from './useGroupSearch';

export interface JoinGroupDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Which join runs: the one by the typed code, or the one of a search hit. */
type JoinMark = { by: 'code' } | { by: 'hit'; groupId: string };

const NEUTRAL_GROUP_COLOR = 'var(--avatar-neutral)';

/** Joins a group by its code, or finds it by name and joins from the list. */
export function JoinGroupDialog({ open, onClose }: JoinGroupDialogProps) {
  const { joinGroupByCode } = useChatSelector((s) => ({ joinGroupByCode: s.joinGroupByCode }));
  const [text, setText] = useState('');
  const [note, setNote] = useState('');
  const [joining, setJoining] = useState<JoinMark | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [requested, setRequested] = useState(false);
  // Each opening is its own session; the ref also blocks a second join before the next render.
  const session = useRef(0);
  const joinRunning = useRef(false);

  useLayoutEffect(() => {
    if (!open) return;
    session.current += 1;
    joinRunning.current = false;
    setText('');
    setNote('');
    setJoining(null);
    setError(null);
    setRequested(false);
  }, [open]);

  const input = readJoinInput(text);
  const trimmed = text.trim();
  useEffect(() => setError(null), [trimmed]);

  const search = useGroupSearch(open && input.kind === 'keyword' && input.searchable ? input.keyword : null);

  const join = async (code: string, mark: JoinMark) => {
    if (joinRunning.current) return;
    joinRunning.current = true;
    const mine = session.current;
    setJoining(mark);
    setError(null);
    const message = note.trim();
    try {
      const reply = await joinGroupByCode(code, message || undefined);
      if (mine !== session.current) return;
      if (reply.joined) onClose();
      else setRequested(true);
    } catch (failure) {
      if (mine === session.current) setError(failureText(failure, JOIN_FAILED_TEXT));
    } finally {
      if (mine === session.current) {
        joinRunning.current = false;
        setJoining(null);
      }
    }
  };

  const codeJoinable = input.kind === 'code' && input.joinable && joining === null;
  const joinByCode = () => {
    if (codeJoinable) void join(input.code, { by: 'code' });
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!isConfirmingEnter(event)) return;
    event.preventDefault();
    joinByCode();
  };

  const keywordBody = () => {
    if (input.kind !== 'keyword') return null;
    if (!input.searchable) return <div className="afd-empty">输入至少 2 个字搜索群聊</div>;
    if (search.searching) return <div className="afd-empty">搜索中…</div>;
    if (search.hits === null || search.error !== null) return null;
    if (search.hits.length === 0) return <div className="afd-empty">未找到相关群聊</div>;
    return (
      <div className="cdg-list">
        {search.hits.map((hit) => (
          <GroupHitButton
            key={hit.id}
            hit={hit}
            joining={joining?.by === 'hit' && joining.groupId === hit.id}
            disabled={joining !== null}
            onJoin={() => void join(hit.joinCode, { by: 'hit', groupId: hit.id })}
          />
        ))}
      </div>
    );
  };

  const shownError = error ?? search.error;

  return (
    <Modal open={open} title="加入群聊" onClose={onClose} canClose={joining === null} cardClassName="cdg-card">
      {requested ? (
        <div className="cdg-done">
          <CircleCheck className="cdg-done-icon" size={40} aria-hidden />
          <span className="cdg-done-title">已发送申请</span>
          <span className="cdg-done-text">等待群主或管理员确认后即可加入</span>
          <button type="button" className="btn-primary" onClick={onClose}>
            知道了
          </button>
        </div>
      ) : (
        <>
          <div className="cdg-fields">
            <input
              className="afd-search"
              value={text}
              maxLength={JOIN_FIELD_MAX_LENGTH}
              placeholder="输入 9 位群码，或群名关键词搜索"
              aria-label="群码或群名"
              disabled={joining !== null}
              onChange={(event) => setText(event.target.value)}
              onKeyDown={onKeyDown}
            />
            <input
              className="afd-search"
              value={note}
              maxLength={JOIN_NOTE_MAX_LENGTH}
              placeholder="附言（可选，管理员审批时可见）"
              aria-label="附言"
              disabled={joining !== null}
              onChange={(event) => setNote(event.target.value)}
              onKeyDown={onKeyDown}
            />
          </div>
          {input.kind === 'keyword' && <div className="afd-body cdg-hits">{keywordBody()}</div>}
          {shownError !== null && (
            <p className="afd-hint error" role="alert">
              {shownError}
            </p>
          )}
          <div className="cdg-footer">
            <span className="cdg-footer-note" />
            <button type="button" className="btn-plain" disabled={joining !== null} onClick={onClose}>
              取消
            </button>
            {input.kind === 'code' && (
              <button type="button" className="btn-primary" disabled={!codeJoinable} onClick={joinByCode}>
                {joining?.by === 'code' ? '加入中…' : '加入'}
              </button>
            )}
          </div>
        </>
      )}
    </Modal>
  );
}

interface GroupHitButtonProps {
  hit: GroupSearchHit;
  joining: boolean;
  disabled: boolean;
  onJoin: () => void;
}

function GroupHitButton({ hit, joining, disabled, onJoin }: GroupHitButtonProps) {
  return (
    <button type="button" className="kit-row cdg-pick-row" disabled={disabled} onClick={onJoin}>
      <Avatar
        name={hit.name}
        color={hit.avatarColor || NEUTRAL_GROUP_COLOR}
        emoji={groupGlyph(hit.name)}
        imageUrl={hit.avatarUrl ?? undefined}
        size={34}
      />
      <span className="cdg-pick-name">{hit.name}</span>
      <span className="cdg-hit-count">{joining ? '申请中…' : `${hit.memberCount} 人`}</span>
    </button>
  );
}
