// Moments posts and their comments.

import { z } from 'zod';
import { flag, id, int, listOf, optional, text } from '../read/members';
import { userRefSchema } from './users';

export const momentImageSchema = z.object({
  url: text,
  uploadId: id,
});

export type MomentImage = z.output<typeof momentImageSchema>;

export const momentCommentSchema = z.object({
  id,
  author: userRefSchema,
  text,
  replyTo: optional(z.object({ authorId: id, authorName: text })),
});

export type MomentComment = z.output<typeof momentCommentSchema>;

export const momentPostSchema = z.object({
  id,
  /** Paging key. */
  seq: int,
  author: userRefSchema,
  text,
  images: listOf('momentImage', momentImageSchema),
  likes: listOf('userRef', userRefSchema),
  likedByMe: flag,
  comments: listOf('momentComment', momentCommentSchema),
  createdAt: text,
});

export type MomentPost = z.output<typeof momentPostSchema>;
