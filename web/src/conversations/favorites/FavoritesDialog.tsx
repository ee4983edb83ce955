import { Star } from 'lucide-react';
import { useEffect, useState, type UIEvent } from 'react';
import { apiDeleteFavorite } from '../../messaging/api';
import { useChatSelectorWhile, type ChatStoreValue } from '../../messaging/store';
import { Modal, useRowActions } from '../../kit';
import type { ViewedImage } from '../forwarding/ItemContent';
import { ImageViewer } from '../viewers/ImageViewer';
import { FavoriteRow } from './FavoriteRow';
import { moreLinkText, nextBefore, shouldLoadMore } from './favoritesRules';
import { useFavoritesPages } from './useFavoritesPages';

export interface FavoritesDialogProps {
  open: boolean;
  onClose: () => void;
  /** A contact card inside the dialog opened a chat. */
  onOpenChat: () => void;
}

const pickFavorites = (s: ChatStoreValue) => ({ getUser: s.getUser });

export function FavoritesDialog({ open, onClose, onOpenChat }: FavoritesDialogProps) {
  const { getUser } = useChatSelectorWhile(open, pickFavorites);
  const { pages, load, clear, remove } = useFavoritesPages();
  const rows = useRowActions();
  const [viewedImage, setViewedImage] = useState<ViewedImage | null>(null);
  const { reset: resetRows, run } = rows;

  useEffect(() => {
    if (!open) return;
    resetRows();
    clear();
    setViewedImage(null);
    load();
  }, [open, resetRows, clear, load]);

  const loadNext = () => {
    if (pages.list) load(nextBefore(pages.list));
  };
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    if (shouldLoadMore(event.currentTarget, pages)) loadNext();
  };
  const deleteFavorite = (favoriteId: string) =>
    void run(favoriteId, async () => {
      await apiDeleteFavorite(favoriteId);
      remove(favoriteId);
    });

  const { list } = pages;
  return (
    <>
      <Modal open={open} title="我的收藏" onClose={onClose} cardClassName="fav-card">
        <div className="afd-body fav-body" onScroll={onScroll}>
          {list === null ? (
            <div className="afd-empty">
              {pages.failed ? (
                <button type="button" className="kit-link-btn fav-more" onClick={() => load()}>
                  加载失败，点击重试
                </button>
              ) : (
                '加载中…'
              )}
            </div>
          ) : list.length === 0 ? (
            <div className="afd-empty">
              <Star size={32} />
              <div>暂无收藏</div>
              <div className="fav-empty-sub">右键消息，选择收藏，重要内容随时回看</div>
            </div>
          ) : (
            <>
              {list.map((favorite) => (
                <FavoriteRow
                  key={favorite.id}
                  favorite={favorite}
                  sender={getUser(favorite.sourceSenderId)}
                  deleting={rows.busy[favorite.id] === true}
                  error={rows.rowErrors[favorite.id]}
                  onDelete={deleteFavorite}
                  onOpenImage={setViewedImage}
                  onOpenChat={onOpenChat}
                />
              ))}
              {pages.hasMore && (
                <button type="button" className="kit-link-btn fav-more" disabled={pages.loading} onClick={loadNext}>
                  {moreLinkText(pages)}
                </button>
              )}
            </>
          )}
        </div>
      </Modal>
      {viewedImage && <ImageViewer url={viewedImage.url} name={viewedImage.name} onClose={() => setViewedImage(null)} />}
    </>
  );
}
