// Small posts, comments and users for the moments tests.

import type { MomentComment, MomentPost, User, UserRef } from '../messaging';

export const ME: User = { id: 'u_me', name: '林晓雨', avatarColor: '#3370ff', online: true };
export const CHEN: UserRef = { id: 'u_chen', name: '陈浩然', avatarColor: '#00b42a' };
export const ZHOU: UserRef = { id: 'u_zhou', name: '周梦琪', avatarColor: '#f77234' };
export const ME_REF: UserRef = { id: ME.id, name: ME.name, avatarColor: ME.avatarColor, online: true };

export function post(id: string, seq: number, fields: Partial<MomentPost> = {}): MomentPost {
  return {
    id,
    seq,
    author: CHEN,
    text: `动态 ${id}`,
    images: [],
    likes: [],
    likedByMe: false,
    comments: [],
    createdAt: '2025-03-03T04:00:00.000Z',
    ...fields,
  };
}

export function comment(id: string, author: UserRef, text: string, replyTo?: UserRef): MomentComment {
  return { id, author, text, ...(replyTo ? { replyTo: { authorId: replyTo.id, authorName: replyTo.name } } : {}) };
}
