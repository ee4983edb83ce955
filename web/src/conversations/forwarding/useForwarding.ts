// The forward dialog's source, kept by the messenger page: a forward started in a chat window
// outlives that window, and its result still shows when the conversation has left the list.

import { useCallback, useMemo, useState } from 'react';
import type { ForwardDialogProps } from './ForwardDialog';
import type { ForwardSource } from './forwardRules';

/** The forward delivered last; each delivery has a new nonce. */
export interface ForwardDelivered {
  source: ForwardSource;
  nonce: number;
}

/** What a chat window needs of forwarding: opening the dialog and hearing of deliveries. */
export interface ChatForwarding {
  open: (source: ForwardSource) => void;
  delivered: ForwardDelivered | null;
}

export function useForwarding(activeConversationId: string | null): { forWindow: ChatForwarding; dialog: ForwardDialogProps } {
  const [source, setSource] = useState<ForwardSource | null>(null);
  const [delivered, setDelivered] = useState<ForwardDelivered | null>(null);
  const [openFor, setOpenFor] = useState(activeConversationId);
  if (openFor !== activeConversationId) {
    setOpenFor(activeConversationId);
    // Opening another conversation ends the forward; losing the open one leaves the dialog with its result.
    if (activeConversationId !== null) setSource(null);
  }

  const onClose = useCallback(() => setSource(null), []);
  const onDone = useCallback((finished: ForwardSource) => {
    // Only the dialog this forward was sent from closes; one opened since stays.
    setSource((open) => (open === finished ? null : open));
    setDelivered((last) => ({ source: finished, nonce: (last?.nonce ?? 0) + 1 }));
  }, []);
  const forWindow = useMemo(() => ({ open: setSource, delivered }), [delivered]);
  return { forWindow, dialog: { source, onClose, onDone } };
}
