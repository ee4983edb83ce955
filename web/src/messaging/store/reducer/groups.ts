// Friend groups and conversation groups: one set of rules over two sets of tables.

import type { ConversationGroup, FriendGroup } from '../../api';
import {
  assignmentAdd,
  assignmentRemove,
  assignmentsWithoutGroup,
  indexConvGroups,
  indexFriendGroups,
  reorderGroups,
  type GroupIndex,
} from '../rules/groups';
import { cleanAssignments } from '../rules/users';
import type { ChatState } from '../state';
import type { Table } from '../table';
import { removeEntry, type Handlers } from './tables';

interface GroupTables<G> {
  meta: Table<G>;
  order: readonly string[];
  assign: Table<readonly string[]>;
}

interface Family<G> {
  index(groups: readonly G[]): GroupIndex<G>;
  read(state: ChatState): GroupTables<G>;
  write(state: ChatState, tables: GroupTables<G>): ChatState;
}

const friendFamily: Family<FriendGroup> = {
  index: indexFriendGroups,
  read: (state) => ({ meta: state.groupMeta, order: state.groupOrder, assign: state.friendGroup }),
  write: (state, { meta, order, assign }) =>
    meta === state.groupMeta && order === state.groupOrder && assign === state.friendGroup
      ? state
      : { ...state, groupMeta: meta, groupOrder: order, friendGroup: assign },
};

const convFamily: Family<ConversationGroup> = {
  index: indexConvGroups,
  read: (state) => ({ meta: state.convGroupMeta, order: state.convGroupOrder, assign: state.convGroupAssign }),
  write: (state, { meta, order, assign }) =>
    meta === state.convGroupMeta && order === state.convGroupOrder && assign === state.convGroupAssign
      ? state
      : { ...state, convGroupMeta: meta, convGroupOrder: order, convGroupAssign: assign },
};

function rulesOf<G extends FriendGroup | ConversationGroup>(family: Family<G>) {
  const change = (state: ChatState, edit: (tables: GroupTables<G>) => GroupTables<G>) =>
    family.write(state, edit(family.read(state)));
  return {
    upsert: (state: ChatState, group: G) =>
      change(state, (t) => ({
        ...t,
        meta: { ...t.meta, [group.id]: group },
        order: t.order.includes(group.id) ? t.order : [...t.order, group.id],
      })),
    removed: (state: ChatState, groupId: string) =>
      change(state, (t) => ({
        meta: removeEntry(t.meta, groupId),
        order: t.order.includes(groupId) ? t.order.filter((id) => id !== groupId) : t.order,
        assign: assignmentsWithoutGroup(t.assign, groupId),
      })),
    reorder: (state: ChatState, wanted: readonly string[]) =>
      change(state, (t) => ({ ...reorderGroups(t.meta, t.order, wanted), assign: t.assign })),
    loaded: (state: ChatState, groups: G[], assignments: Record<string, string[]>) => {
      const { meta, order } = family.index(groups);
      return change(state, () => ({ meta, order, assign: cleanAssignments(assignments) }));
    },
    add: (state: ChatState, memberId: string, groupId: string) =>
      change(state, (t) => ({ ...t, assign: assignmentAdd(t.assign, memberId, groupId) })),
    remove: (state: ChatState, memberId: string, groupId: string) =>
      change(state, (t) => ({ ...t, assign: assignmentRemove(t.assign, memberId, groupId) })),
  };
}

const friendGroups = rulesOf(friendFamily);
const convGroups = rulesOf(convFamily);

export const groupHandlers: Handlers<
  | 'GROUP_UPSERT'
  | 'GROUP_REMOVED'
  | 'GROUPS_REORDER'
  | 'GROUPS_LOADED'
  | 'FRIEND_GROUP_ADD'
  | 'FRIEND_GROUP_REMOVE'
  | 'CONV_GROUP_UPSERT'
  | 'CONV_GROUP_REMOVED'
  | 'CONV_GROUPS_REORDER'
  | 'CONV_GROUPS_LOADED'
  | 'CONV_GROUP_ASSIGN_ADD'
  | 'CONV_GROUP_ASSIGN_REMOVE'
> = {
  GROUP_UPSERT: (state, { group }) => friendGroups.upsert(state, group),
  GROUP_REMOVED: (state, { groupId }) => friendGroups.removed(state, groupId),
  GROUPS_REORDER: (state, { order }) => friendGroups.reorder(state, order),
  GROUPS_LOADED: (state, { groups, assignments }) => friendGroups.loaded(state, groups, assignments),
  FRIEND_GROUP_ADD: (state, { friendId, groupId }) => friendGroups.add(state, friendId, groupId),
  FRIEND_GROUP_REMOVE: (state, { friendId, groupId }) => friendGroups.remove(state, friendId, groupId),
  CONV_GROUP_UPSERT: (state, { group }) => convGroups.upsert(state, group),
  CONV_GROUP_REMOVED: (state, { groupId }) => convGroups.removed(state, groupId),
  CONV_GROUPS_REORDER: (state, { order }) => convGroups.reorder(state, order),
  CONV_GROUPS_LOADED: (state, { groups, assignments }) => convGroups.loaded(state, groups, assignments),
  CONV_GROUP_ASSIGN_ADD: (state, { convId, groupId }) => convGroups.add(state, convId, groupId),
  CONV_GROUP_ASSIGN_REMOVE: (state, { convId, groupId }) => convGroups.remove(state, convId, groupId),
};
