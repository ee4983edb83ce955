import { Search } from 'lucide-react';
import { memo, useMemo, useRef, useState } from 'react';
import { useChatSelectorWhile, type ChatStoreValue } from '../../messaging/store';
import { Modal } from '../../kit';
import {
  canForward,
  emptyListText,
  filterTargets,
  forwardTargetsOf,
  IdempotencyKeys,
  primaryLabel,
  RunningForwards,
  sourceKey,
  sourceLineOf,
  type ForwardFailure,
  type ForwardSource,
  type ForwardTarget,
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
  /** The source shown; kept while the dialog closes. */
  source: ForwardSource | null;
  /** Whether `source` is open now: a closed dialog opened again starts afresh, even for the same source. */
  open: boolean;
  /** Tells the results of a forward started before the dialog started afresh from those of the current one. */
  session: object;
  keys: IdempotencyKeys;
  searchText: string;
  /** As they were chosen, so a target whose conversation leaves the list can still be named. */
  selected: readonly ForwardTarget[];
  busy: boolean;
  failures: readonly ForwardFailure[];
}

function freshState(source: ForwardSource | null, running: RunningForwards): ForwardState {
  return {
    source,
    open: source !== null,
    session: {},
    keys: source ? running.keysFor(source) : new IdempotencyKeys(),
    searchText: '',
    selected: [],
    busy: false,
    failures: [],
  };
}

function sameSource(a: ForwardSource | null, b: ForwardSource | null): boolean {
  return a !== null && b !== null && sourceKey(a) === sourceKey(b);
}

const pickForward = (s: ChatStoreValue) => ({
  conversations: s.conversations,
  getUser: s.getUser,
  messages: s.messages,
  forwardMessage: s.forwardMessage,
  mergeForwardMessages: s.mergeForwardMessages,
});

// Its props hold still while it is closed, so the page's own redraws pass it by.
export const ForwardDialog = memo(function ForwardDialog({ source, onClose, onDone }: ForwardDialogProps) {
  const { conversations, getUser, messages, forwardMessage, mergeForwardMessages } = useChatSelectorWhile(source !== null, pickForward);
  const [running] = useState(() => new RunningForwards());
  const [state, setState] = useState(() => freshState(source, running));
  if (source !== null && (!state.open || !sameSource(source, state.source))) setState(freshState(source, running));
  else if (source === null && state.open) setState({ ...state, open: false });
  const shown = source ?? state.source;

  const latestOnDone = useRef(onDone);
  latestOnDone.current = onDone;

  const targets = useMemo(() => forwardTargetsOf(conversations, getUser), [conversations, getUser]);
  const visibleTargets = useMemo(() => filterTargets(targets, state.searchText), [targets, state.searchText]);
  const sourceLine = shown
    ? sourceLineOf(shown, (messageId) => messages.get(shown.convId)?.get(messageId), targets, getUser)
    : null;
  const selectedIds = state.selected.map((target) => target.id);
  // Only conversations still in the list count as chosen; the others fail when sent to.
  const chosenCount = targets.filter((target) => selectedIds.includes(target.id)).length;
  const sendable = !state.busy && canForward(state.selected, targets, state.failures);

  const update = (change: Partial<ForwardState>) => setState((current) => ({ ...current, ...change }));

  const toggle = (targetId: string) =>
    setState((current) => {
      if (current.selected.some((target) => target.id === targetId)) {
        return { ...current, selected: current.selected.filter((target) => target.id !== targetId) };
      }
      const target = targets.find((entry) => entry.id === targetId);
      return target ? { ...current, selected: [...current.selected, target] } : current;
    });

  const send = () => {
    const { source: sending, session, keys, selected } = state;
    if (!sending || !sendable) return;
    update({ busy: true, failures: [] });
    const settled = running.start(sending, keys);
    const actions = { forwardMessage, mergeForwardMessages };
    void forwardToTargets(sending, selected, targets, keys, actions).then((failures) => {
      settled();
      if (failures.length === 0) {
        // The forward is complete: forwarding the same messages again later is a new forward.
        setState((now) => (now.session === session ? { ...freshState(sending, running), open: now.open } : now));
        latestOnDone.current(sending);
        return;
      }
      const failed = new Set(failures.map((failure) => failure.targetId));
      setState((now) =>
        now.session === session
          ? { ...now, busy: false, failures, selected: selected.filter((target) => failed.has(target.id)) }
          : now,
      );
    });
  };

  const { busy, failures, searchText } = state;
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
        <span className="cgd-count">已选 {chosenCount} 个会话</span>
        <button type="button" className="btn-plain" onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={!sendable} onClick={send}>
          {primaryLabel(busy, failures.length > 0)}
        </button>
      </div>
    </Modal>
  );
});
