import { Search } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import { useChatStore } from '../../messaging/store';
import { Modal } from '../../shell/kit';
import {
  emptyListText,
  filterTargets,
  forwardTargetsOf,
  IdempotencyKeys,
  primaryLabel,
  sourceKey,
  sourceLineOf,
  type ForwardFailure,
  type ForwardSource,
} from './forwardRules';
import { ForwardTargetList } from './ForwardTargetList';
import { forwardToTargets } from './sendForward';

export interface ForwardDialogProps {
  /** The dialog is open while a source is set. */
  source: ForwardSource | null;
  onClose: () => void;
  /** Every target took the forward; runs even when the dialog was closed meanwhile. */
  onDone: (source: ForwardSource) => void;
}

interface ForwardState {
  /** The source this state belongs to; a source of another key starts afresh. */
  source: ForwardSource | null;
  keys: IdempotencyKeys;
  searchText: string;
  selectedIds: readonly string[];
  busy: boolean;
  failures: readonly ForwardFailure[];
}

function freshState(source: ForwardSource | null): ForwardState {
  return { source, keys: new IdempotencyKeys(), searchText: '', selectedIds: [], busy: false, failures: [] };
}

function sameSource(a: ForwardSource | null, b: ForwardSource | null): boolean {
  return a !== null && b !== null && sourceKey(a) === sourceKey(b);
}

export function ForwardDialog({ source, onClose, onDone }: ForwardDialogProps) {
  const { conversations, getUser, messages, forwardMessage, mergeForwardMessages } = useChatStore();
  const [state, setState] = useState(() => freshState(source));
  // Kept while the dialog is closed, so the closing dialog and a reopening of the same source show the same state.
  if (source !== null && !sameSource(source, state.source)) setState(freshState(source));
  const shown = source ?? state.source;

  const latest = useRef({ state, onDone });
  latest.current = { state, onDone };

  const targets = useMemo(() => forwardTargetsOf(conversations, getUser), [conversations, getUser]);
  const visibleTargets = useMemo(() => filterTargets(targets, state.searchText), [targets, state.searchText]);
  const sourceLine = shown
    ? sourceLineOf(shown, (messageId) => messages[shown.convId]?.get(messageId), targets, getUser)
    : null;

  const update = (change: Partial<ForwardState>) => setState((current) => ({ ...current, ...change }));

  const toggle = (targetId: string) =>
    setState((current) => ({
      ...current,
      selectedIds: current.selectedIds.includes(targetId)
        ? current.selectedIds.filter((id) => id !== targetId)
        : [...current.selectedIds, targetId],
    }));

  const send = () => {
    const { source: sending, keys, selectedIds, busy } = state;
    if (!sending || busy || selectedIds.length === 0) return;
    const chosen = targets.filter((target) => selectedIds.includes(target.id));
    update({ busy: true, failures: [] });
    void forwardToTargets(sending, chosen, keys, { forwardMessage, mergeForwardMessages }).then((failures) => {
      const current = latest.current.state;
      const stillCurrent = current.keys === keys;
      if (failures.length === 0) {
        // The forward is complete: forwarding the same messages again later is a new forward.
        if (stillCurrent) setState(freshState(sending));
        latest.current.onDone(sending);
        return;
      }
      if (!stillCurrent) return;
      setState((now) =>
        now.keys === keys
          ? { ...now, busy: false, failures, selectedIds: failures.map((failure) => failure.targetId) }
          : now,
      );
    });
  };

  const { busy, failures, selectedIds, searchText } = state;
  return (
    <Modal open={source !== null} title="转发到" onClose={onClose} cardClassName="fwd-card">
      {sourceLine !== null && (
        <div className="fwd-src" title={sourceLine}>
          {sourceLine}
        </div>
      )}
      <label className="cgd-name-row">
        <Search size={14} />
        <input
          value={searchText}
          placeholder="搜索会话"
          aria-label="搜索会话"
          onChange={(event) => update({ searchText: event.target.value })}
        />
      </label>
      <ForwardTargetList
        targets={visibleTargets}
        selectedIds={selectedIds}
        emptyText={emptyListText(searchText)}
        onToggle={toggle}
      />
      {failures.length > 0 && (
        <div className="fwd-fails" role="alert">
          {failures.map((failure) => (
            <div key={failure.targetId} className="fwd-fail-row">
              {failure.name}：{failure.message}
            </div>
          ))}
        </div>
      )}
      <div className="cgd-foot">
        <span className="cgd-count">已选 {selectedIds.length} 个会话</span>
        <button type="button" className="btn-plain" onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={busy || selectedIds.length === 0} onClick={send}>
          {primaryLabel(busy, failures.length > 0)}
        </button>
      </div>
    </Modal>
  );
}
