// The counts on the rail's module buttons, from the chat store's totals.

export interface BadgeSources {
  totalUnread: number;
  pendingIncomingCount: number;
  joinReqBadgeTotal: number;
  momentsBadge: number;
}

export type RailBadges = Readonly<Record<string, number>>;

export function railBadges(store: BadgeSources): RailBadges {
  return {
    messenger: store.totalUnread,
    contacts: store.pendingIncomingCount + store.joinReqBadgeTotal,
    moments: store.momentsBadge,
  };
}
