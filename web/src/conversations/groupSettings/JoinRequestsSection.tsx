// Waiting join requests of the group, for its managers: approve or decline one at a time.

import { Check, X } from 'lucide-react';
import { useRef, useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { JoinRequest } from '../../messaging';
import { useChatSelector } from '../../messaging/store';
import { formatListTime } from '../../theme/format';
import { ACTION_FAILED, failureText, isAlreadyHandled } from './failure';
import { displayNameOf } from './people';
import { useLiveFlag } from './useLiveFlag';

export interface JoinRequestsSectionProps {
  convId: string;
  requests: readonly JoinRequest[];
}

export function JoinRequestsSection({ convId, requests }: JoinRequestsSectionProps) {
  const { approveJoinRequest, declineJoinRequest, getUser } = useChatSelector((s) => ({ approveJoinRequest: s.approveJoinRequest, declineJoinRequest: s.declineJoinRequest, getUser: s.getUser }));
  const live = useLiveFlag();
  const [inFlight, setInFlight] = useState<string | null>(null);
  const inFlightRef = useRef(false);
  const [error, setError] = useState<string | null>(null);

  const handle = async (request: JoinRequest, approve: boolean) => {
    if (inFlightRef.current) return;
    inFlightRef.current = true;
    setInFlight(request.id);
    setError(null);
    try {
      await (approve ? approveJoinRequest : declineJoinRequest)(convId, request.id);
    } catch (failure) {
      if (live.current && !isAlreadyHandled(failure)) setError(failureText(failure, ACTION_FAILED));
    } finally {
      inFlightRef.current = false;
      if (live.current) setInFlight(null);
    }
  };

  return (
    <div className="msg-group-section">
      <div className="msg-group-label-row">
        <span className="msg-group-label">入群申请</span>
        <span className="msg-group-jr-count">{requests.length}</span>
      </div>
      {requests.map((request) => {
        const user = getUser(request.user.id);
        const name = displayNameOf(user, request.user.name);
        return (
          <div key={request.id} className="msg-group-jr" data-request-id={request.id}>
            <Avatar name={name} ownName={user.realName} color={user.avatarColor} userId={request.user.id} size={32} />
            <div className="msg-group-jr-info">
              <div className="msg-group-jr-name-row">
                <span className="msg-group-jr-name">{name}</span>
                <span className="msg-group-jr-time">{formatListTime(request.createdAt)}</span>
              </div>
              {request.message && (
                <div className="msg-group-jr-msg" title={request.message}>
                  {request.message}
                </div>
              )}
            </div>
            <div className="msg-group-jr-actions">
              <button
                type="button"
                className="msg-group-jr-btn approve"
                title="同意"
                aria-label="同意"
                disabled={inFlight !== null}
                onClick={() => void handle(request, true)}
              >
                <Check size={14} />
              </button>
              <button
                type="button"
                className="msg-group-jr-btn decline"
                title="拒绝"
                aria-label="拒绝"
                disabled={inFlight !== null}
                onClick={() => void handle(request, false)}
              >
                <X size={14} />
              </button>
            </div>
          </div>
        );
      })}
      {error && <div className="msg-group-err">{error}</div>}
    </div>
  );
}
