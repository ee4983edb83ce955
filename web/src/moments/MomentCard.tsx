import clsx from 'clsx';
import { Ellipsis, Heart, MessageCircle, Trash2 } from 'lucide-react';
import { memo, useCallback, useRef, useState } from 'react';
import { Avatar } from '../account/avatar/Avatar';
import type { MomentComment, MomentPost } from '../messaging';
import { UNKNOWN_USER_COLOR, type UserView } from '../messaging/store';
import { ContextMenu } from '../shell/kit';
import { formatRelativeTime } from '../theme/format';
import { actionMenuPosition, authorViewOf, type Remarks } from './cardRules';
import { MomentImageGrid } from './MomentImageGrid';
import { pulseLikeHeart } from './momentsMotion';
import { MomentSocial } from './MomentSocial';
import { useCommentBox, type AddComment } from './useCommentBox';

export interface MomentCardProps {
  post: MomentPost;
  meId: string | null;
  getUser: (userId: string) => UserView;
  remarks: Remarks;
  onToggleLike: (post: MomentPost) => void;
  onDelete: (postId: string) => Promise<void>;
  onAddComment: AddComment;
  onDeleteComment: (postId: string, commentId: string) => Promise<void>;
}

function MomentCardView({ post, meId, getUser, remarks, onToggleLike, onDelete, onAddComment, onDeleteComment }: MomentCardProps) {
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [deleting, setDeleting] = useState(false);
  const deletingRef = useRef(false);
  const menuWasOpen = useRef(false);
  const heartRef = useRef<SVGSVGElement>(null);
  const box = useCommentBox(post.id, onAddComment);
  const author = authorViewOf(post.author, getUser);
  const mine = meId !== null && post.author.id === meId;

  const remove = useCallback(() => {
    if (deletingRef.current) return;
    deletingRef.current = true;
    setDeleting(true);
    // A refused deletion leaves the post as it is.
    onDelete(post.id)
      .catch(() => undefined)
      .finally(() => {
        deletingRef.current = false;
        setDeleting(false);
      });
  }, [onDelete, post.id]);

  const like = () => {
    if (!post.likedByMe && heartRef.current) pulseLikeHeart(heartRef.current);
    onToggleLike(post);
  };

  const deleteComment = useCallback(
    (comment: MomentComment) => void onDeleteComment(post.id, comment.id).catch(() => undefined),
    [onDeleteComment, post.id],
  );

  return (
    <article className="moments-card moments-post" data-post-id={post.id}>
      <div className="moments-post-head">
        <Avatar name={author.name} ownName={author.ownName} color={author.color ?? UNKNOWN_USER_COLOR} size={40} userId={post.author.id} />
        <div className="moments-post-who">
          <div className="moments-author">{author.name}</div>
          <div className="moments-time">{formatRelativeTime(post.createdAt)}</div>
        </div>
        {mine && (
          <button
            type="button"
            className={clsx('icon-btn', 'moments-post-more', menuAt !== null && 'active')}
            title="更多操作"
            disabled={deleting}
            onMouseDown={() => {
              menuWasOpen.current = menuAt !== null;
            }}
            onClick={(event) => {
              // The press on an open menu's button already closed it.
              if (menuWasOpen.current) {
                menuWasOpen.current = false;
                return;
              }
              setMenuAt(actionMenuPosition(event.currentTarget.getBoundingClientRect()));
            }}
          >
            <Ellipsis size={18} />
          </button>
        )}
      </div>
      {post.text !== '' && <div className="moments-text">{post.text}</div>}
      {post.images.length > 0 && <MomentImageGrid images={post.images} />}
      <div className="moments-actions">
        <button
          type="button"
          className={clsx('moments-action', post.likedByMe && 'liked')}
          title={post.likedByMe ? '取消点赞' : '点赞'}
          onClick={like}
        >
          <Heart ref={heartRef} size={16} fill={post.likedByMe ? 'currentColor' : 'none'} />
          {post.likes.length > 0 && <span>{post.likes.length}</span>}
        </button>
        <button
          type="button"
          className={clsx('moments-action', box.open && 'active')}
          title="评论"
          onClick={box.toggle}
        >
          <MessageCircle size={16} />
          {post.comments.length > 0 && <span>{post.comments.length}</span>}
        </button>
      </div>
      <MomentSocial post={post} meId={meId} remarks={remarks} box={box} onDeleteComment={deleteComment} />
      {menuAt !== null && (
        <ContextMenu
          x={menuAt.x}
          y={menuAt.y}
          items={[{ key: 'delete', label: '删除动态', icon: Trash2, danger: true, onClick: remove }]}
          onClose={() => setMenuAt(null)}
        />
      )}
    </article>
  );
}

/** One post of the feed; re-renders only when one of its properties changes. */
export const MomentCard = memo(MomentCardView);
