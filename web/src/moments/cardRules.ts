// What a post card shows: the names (remarks first), who may delete a comment, where the menu opens.

import { ownNameBeside } from '../account/avatar/ownName';
import type { MomentComment, MomentPost, UserRef } from '../messaging/api';
import type { UserView } from '../messaging/store';

export const COMMENT_MAX_LENGTH = 500;
const MENU_WIDTH = 148;
const MENU_EDGE = 4;

export type Remarks = Readonly<Record<string, string>>;

export interface AuthorView {
  name: string;
  /** The author's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  color: string | undefined;
}

/** The author as the store knows them (remark or name), else the name the post carries. */
export function authorViewOf(author: UserRef, getUser: (userId: string) => UserView): AuthorView {
  const view = getUser(author.id);
  if (view.realName !== undefined) {
    return { name: view.name, ownName: ownNameBeside(view.name, view.realName), color: view.avatarColor };
  }
  return { name: author.name, color: author.avatarColor ?? undefined };
}

/** Likers and comment authors: my remark for them when set, else the name in the record. */
export function personName(person: UserRef, remarks: Remarks): string {
  return remarks[person.id] ?? person.name;
}

export function repliedToName(replyTo: NonNullable<MomentComment['replyTo']>, remarks: Remarks): string {
  return remarks[replyTo.authorId] ?? replyTo.authorName;
}

/** My own comments, and every comment under my own post. */
export function canDeleteComment(meId: string | null, post: MomentPost, comment: MomentComment): boolean {
  return meId !== null && (comment.author.id === meId || post.author.id === meId);
}

export function commentPlaceholder(replyName: string | null): string {
  return replyName === null ? '评论…' : `回复 ${replyName}：`;
}

/** The action menu opens below the "more" button, its right edge near the button's. */
export function actionMenuPosition(button: { right: number; bottom: number }): { x: number; y: number } {
  return { x: Math.max(MENU_EDGE, button.right - MENU_WIDTH), y: button.bottom + MENU_EDGE };
}

export type GridColumns = 'cols-1' | 'cols-2' | 'cols-3';

/** One picture alone, two and four in a square, everything else in rows of three. */
export function gridColumnsOf(count: number): GridColumns {
  if (count === 1) return 'cols-1';
  if (count === 2 || count === 4) return 'cols-2';
  return 'cols-3';
}
