import { Heart } from 'lucide-react';
import type { MomentComment, MomentPost } from '../messaging';
import { canDeleteComment, commentPlaceholder, COMMENT_MAX_LENGTH, personName, repliedToName, type Remarks } from './cardRules';
import { limitCharacters } from '../kit/characterLimit';
import type { CommentBox } from './useCommentBox';

export interface MomentSocialProps {
  post: MomentPost;
  meId: string | null;
  remarks: Remarks;
  box: CommentBox;
  onDeleteComment: (comment: MomentComment) => void;
}

/** Likes, comments and the comment box under a post. */
export function MomentSocial({ post, meId, remarks, box, onDeleteComment }: MomentSocialProps) {
  const hasLikes = post.likes.length > 0;
  const hasComments = post.comments.length > 0;
  if (!hasLikes && !hasComments && !box.open) return null;
  const replyName = box.replyTarget ? personName(box.replyTarget.author, remarks) : null;

  return (
    <div className="moments-social">
      {hasLikes && (
        <div className="moments-likes">
          <Heart size={13} fill="currentColor" />
          <span>{post.likes.map((like) => personName(like, remarks)).join('、')}</span>
        </div>
      )}
      {hasLikes && hasComments && <div className="moments-social-divider" />}
      {post.comments.map((comment) => (
        <div key={comment.id} className="moments-comment" title="回复" onClick={() => box.replyTo(comment)}>
          <span className="moments-comment-name">{personName(comment.author, remarks)}</span>
          {comment.replyTo && (
            <>
              {' 回复 '}
              <span className="moments-comment-name">{repliedToName(comment.replyTo, remarks)}</span>
            </>
          )}
          {'：'}
          <span className="moments-comment-text">{comment.text}</span>
          {canDeleteComment(meId, post, comment) && (
            <button
              type="button"
              className="moments-comment-del"
              onClick={(event) => {
                event.stopPropagation();
                onDeleteComment(comment);
              }}
            >
              删除
            </button>
          )}
        </div>
      ))}
      {box.open && (
        <div className="moments-comment-input">
          <div ref={box.rowRef} className="moments-comment-row">
            <input
              ref={box.inputRef}
              type="text"
              value={box.typed}
              placeholder={commentPlaceholder(replyName)}
              onChange={(event) => box.setTyped(limitCharacters(event.target.value, COMMENT_MAX_LENGTH, box.typed))}
              onKeyDown={box.onKeyDown}
            />
            <button
              type="button"
              className="btn-primary moments-comment-send"
              disabled={box.sending || box.typed.trim() === ''}
              onClick={box.send}
            >
              {box.sending ? '发送中…' : '发送'}
            </button>
          </div>
          {box.error !== null && <div className="moments-comment-err">{box.error}</div>}
        </div>
      )}
    </div>
  );
}
