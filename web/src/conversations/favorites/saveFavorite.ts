import { ApiError, apiAddFavorite } from '../../messaging/api';

export interface FavoriteNotice {
  text: string;
  ok: boolean;
}

export const FAVORITE_FAILED_TEXT = '收藏失败，请稍后重试';

/** Saves a message of a conversation; never fails, answers with the notice that reports it. */
export async function saveToFavorites(conversationId: string, messageId: string): Promise<FavoriteNotice> {
  try {
    await apiAddFavorite(conversationId, messageId);
    return { text: '已收藏', ok: true };
  } catch (error) {
    return { text: error instanceof ApiError && error.message ? error.message : FAVORITE_FAILED_TEXT, ok: false };
  }
}
