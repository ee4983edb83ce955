import { BellOff } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { useChatSelector } from '../../messaging/store';
import { useRowActions } from '../../kit';
import { formatListTime } from '../../theme/format';
import { GroupChatAvatar } from './GroupChatsTable';
import { RowError } from './RowError';

/** The join requests of the user's groups; loaded each time the view is shown. */
export function GroupNoticesView() {
  const { groupNotices, remarks, loadGroupNotices, approveJoinRequest, declineJoinRequest } = useChatSelector((s) => ({ groupNotices: s.groupNotices, remarks: s.remarks, loadGroupNotices: s.loadGroupNotices, approveJoinRequest: s.approveJoinRequest, declineJoinRequest: s.declineJoinRequest }));
  const { busy, rowErrors, run } = useRowActions();
  const [loading, setLoading] = useState(true);
  // Kept through a retry, so the retry button stays (disabled) while it runs.
  const [failed, setFailed] = useState(false);
  const latest = useRef(0);

  const reload = useCallback(() => {
    latest.current += 1;
    const request = latest.current;
    setLoading(true);
    const settle = (failure: boolean) => {
      if (request !== latest.current) return;
      setLoading(false);
      setFailed(failure);
    };
    loadGroupNotices().then(
      () => settle(false),
      () => settle(true),
    );
  }, [loadGroupNotices]);

  useEffect(() => {
    reload();
    return () => {
      latest.current += 1;
    };
  }, [reload]);

  if (groupNotices === null) {
    if (failed) {
      return (
        <div className="kit-empty ct-empty">
          <div>加载失败，请检查网络后重试</div>
          <button type="button" className="btn-plain" disabled={loading} onClick={reload}>
            重试
          </button>
        </div>
      );
    }
    return <div className="kit-empty ct-empty">加载中…</div>;
  }

  return (
    <div className="ct-notices">
      <div className="ct-section-title">
        入群申请{groupNotices.length > 0 ? `（${groupNotices.length}）` : ''}
      </div>
      {groupNotices.length === 0 ? (
        <div className="kit-empty ct-empty">
          <BellOff size={40} className="ct-empty-icon" />
          <div>暂无群通知</div>
        </div>
      ) : (
        groupNotices.map((notice) => {
          const rowBusy = busy[notice.id] === true;
          return (
            <div key={notice.id} className="ct-request-row" data-request-id={notice.id}>
              <Avatar
                name={remarks[notice.user.id] ?? notice.user.name}
                ownName={notice.user.name}
                color={notice.user.avatarColor}
                userId={notice.user.id}
                size={36}
                online={notice.user.online}
              />
              <div className="ct-request-body">
                <div className="ct-request-name">{remarks[notice.user.id] ?? notice.user.name}</div>
                <div className="ct-request-line">
                  申请加入
                  <GroupChatAvatar chat={notice.conversation} size={16} />
                  <span className="ct-request-group">{notice.conversation.name}</span>
                  <span>· {formatListTime(notice.createdAt)}</span>
                </div>
                {notice.message ? <div className="ct-request-note">附言：{notice.message}</div> : null}
                <RowError text={rowErrors[notice.id]} />
              </div>
              <div className="ct-request-actions">
                <button
                  type="button"
                  className="btn-primary"
                  disabled={rowBusy}
                  onClick={() => void run(notice.id, () => approveJoinRequest(notice.conversationId, notice.id))}
                >
                  同意
                </button>
                <button
                  type="button"
                  className="btn-plain"
                  disabled={rowBusy}
                  onClick={() => void run(notice.id, () => declineJoinRequest(notice.conversationId, notice.id))}
                >
                  拒绝
                </button>
              </div>
            </div>
          );
        })
      )}
    </div>
  );
}
