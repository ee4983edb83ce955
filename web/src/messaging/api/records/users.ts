// Users as the messaging server knows them. Optional members may be absent or null.

import { z } from 'zod';
import { flag, id, optional, text } from '../read/members';
import { maybe, quickFlag, quickId, quickOneOf, quickRecord, quickText, required, withQuickReading } from '../read/quick';

const USER_RELATIONS = ['friend', 'none', 'incoming', 'outgoing'] as const;
const userRelationSchema = z.enum(USER_RELATIONS);

export type UserRelation = z.output<typeof userRelationSchema>;

export const userSchema = z.object({
  id,
  /** Display name (nickname). */
  name: text,
  /** Account name, shown after an "@". */
  username: optional(text),
  /** The account name in its display form; preferred over `username` wherever a handle is shown. */
  displayUsername: optional(text),
  email: optional(text),
  /** Avatar background colour: "#" and six hexadecimal digits. */
  avatarColor: text,
  online: flag,
  signature: optional(text),
  title: optional(text),
  department: optional(text),
  mobile: optional(text),
  city: optional(text),
  /** Only in friend-list entries: my alias for this friend. */
  remark: optional(text),
  /** Only in the single-user lookup and in user search hits; any other value offers no action. */
  relation: optional(userRelationSchema),
});

withQuickReading(
  userSchema,
  quickRecord({
    id: required(quickId),
    name: required(quickText),
    username: maybe(quickText),
    displayUsername: maybe(quickText),
    email: maybe(quickText),
    avatarColor: required(quickText),
    online: required(quickFlag),
    signature: maybe(quickText),
    title: maybe(quickText),
    department: maybe(quickText),
    mobile: maybe(quickText),
    city: maybe(quickText),
    remark: maybe(quickText),
    relation: maybe(quickOneOf(USER_RELATIONS)),
  }),
);

export type User = z.output<typeof userSchema>;

export const userRefSchema = z.object({
  id,
  name: text,
  avatarColor: optional(text),
  online: optional(flag),
});

/** Short user summary embedded in moments, discussions and call invitations. */
export type UserRef = z.output<typeof userRefSchema>;
