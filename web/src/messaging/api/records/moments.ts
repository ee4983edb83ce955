// Moments posts and their comments.

import type { UserRef } from './users';

export interface MomentImage {
  url: string;
  uploadId: string;
}

export interface MomentComment {
  id: string;
  author: UserRef;
  text: string;
  replyTo?: { authorId: string; authorName: string } | null;
}

export interface MomentPost {
  id: string;
  /** Paging key. */
  seq: number;
  author: UserRef;
  text: string;
  images: MomentImage[];
  likes: UserRef[];
  likedByMe: boolean;
  comments: MomentComment[];
  createdAt: string;
}
