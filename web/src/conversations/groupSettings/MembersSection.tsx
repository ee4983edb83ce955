// The member list in role order with badges, the member menu my role allows, the mute
// durations, and the row that starts an invitation.

import { Crown, Ellipsis, Mic, MicOff, Shield, ShieldOff, UserMinus, UserPlus } from 'lucide-react';
import clsx from 'clsx';
import { useState, type MouseEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { serverNow, type Member, type MemberRole } from '../../messaging';
import { useChatReader, useChatSelector, type ChatStoreValue } from '../../messaging/store';
import { ContextMenu, type ContextMenuItem } from '../../kit';
import { ACTION_FAILED, failureText } from './failure';
import { isMutedNow, MUTE_DURATIONS, muteEndLabel } from './muting';
import { displayNameOf } from './people';
import { memberActions, type MemberAction } from './roles';
import { useLiveFlag } from './useLiveFlag';

export interface MembersSectionProps {
  convId: string;
  /** Sorted by role; undefined until loaded. */
  members: readonly Member[] | undefined;
  loadFailed: boolean;
  memberCount: number;
  myRole: MemberRole;
  meId: string | null;
  onTransfer: (memberId: string, memberName: string) => void;
  onInvite: () => void;
}

interface MenuAt {
  x: number;
  y: number;
  memberId: string;
}

const MENU_GAP = 4;

type RunAction = (convId: string, userId: string) => Promise<void>;

const MENU_ENTRY: Record<Exclude<MemberAction, 'transfer' | 'mute'>, { label: string; icon: ContextMenuItem['icon']; run: (store: ChatStoreValue) => RunAction }> = {
  removeAdmin: { label: '取消管理员', icon: ShieldOff, run: (store) => store.removeGroupAdmin },
  setAdmin: { label: '设为管理员', icon: Shield, run: (store) => store.setGroupAdmin },
  unmute: { label: '解除禁言', icon: Mic, run: (store) => store.unmuteMember },
  remove: { label: '移出群聊', icon: UserMinus, run: (store) => store.removeMember },
};

const pickMembers = (s: ChatStoreValue) => ({ getUser: s.getUser });

export function MembersSection(props: MembersSectionProps) {
  const { convId, members, myRole, meId } = props;
  const read = useChatReader();
  const { getUser } = useChatSelector(pickMembers);
  const live = useLiveFlag();
  const [memberMenu, setMemberMenu] = useState<MenuAt | null>(null);
  const [durationMenu, setDurationMenu] = useState<MenuAt | null>(null);
  const [error, setError] = useState<string | null>(null);
  const now = new Date(serverNow());

  const run = (action: Promise<void>) => {
    action.catch((failure: unknown) => {
      if (live.current) setError(failureText(failure, ACTION_FAILED));
    });
  };

  const menuItemsFor = (member: Member, name: string, at: MenuAt): ContextMenuItem[] =>
    memberActions(myRole, member, meId, now).map((action): ContextMenuItem => {
      if (action === 'transfer') {
        return { key: action, label: '转让群主', icon: Crown, onClick: () => props.onTransfer(member.id, name) };
      }
      if (action === 'mute') {
        return {
          key: action,
          label: '禁言',
          icon: MicOff,
          onClick: () => {
            setError(null);
            setDurationMenu(at);
          },
        };
      }
      const { label, icon, run: pick } = MENU_ENTRY[action];
      return {
        key: action,
        label,
        icon,
        danger: action === 'remove',
        divider: action === 'remove' && myRole === 'owner',
        onClick: () => {
          setError(null);
          run(pick(read())(convId, member.id));
        },
      };
    });

  const openMenu = (event: MouseEvent<HTMLButtonElement>, memberId: string) => {
    const rect = event.currentTarget.getBoundingClientRect();
    setMemberMenu({ x: rect.left, y: rect.bottom + MENU_GAP, memberId });
  };

  const menuMember = memberMenu && members?.find((member) => member.id === memberMenu.memberId);
  const durationMember = durationMenu && members?.find((member) => member.id === durationMenu.memberId);

  const actionSlot = members?.some((member) => memberActions(myRole, member, meId, now).length > 0) ?? false;

  return (
    <div className="msg-group-section">
      <div className="msg-group-label">{`群成员（${props.memberCount}）`}</div>
      {members === undefined ? (
        <div className="msg-group-hint">{props.loadFailed ? '成员加载失败' : '加载中…'}</div>
      ) : (
        members.map((member) => {
          const user = getUser(member.id);
          const name = displayNameOf(user, member.name);
          const muted = isMutedNow(member.muteUntil, now);
          const hasActions = memberActions(myRole, member, meId, now).length > 0;
          const menuOpen = memberMenu?.memberId === member.id;
          return (
            <div key={member.id} className="msg-group-member" data-member-id={member.id}>
              <Avatar
                name={name}
                ownName={user.realName}
                color={user.avatarColor}
                userId={member.id}
                size={32}
                online={user.online ?? member.online ?? false}
              />
              <span className="msg-group-member-name">{member.id === meId ? `${name}（我）` : name}</span>
              {member.role === 'owner' && <span className="msg-group-owner-badge">群主</span>}
              {member.role === 'admin' && <span className="msg-group-admin-badge">管理员</span>}
              {muted && member.muteUntil && (
                <span className="msg-group-muted-badge" title={`禁言至 ${muteEndLabel(member.muteUntil)}`}>
                  禁言中
                </span>
              )}
              {hasActions ? (
                <button
                  type="button"
                  className={clsx('msg-group-more icon-btn', menuOpen && 'open')}
                  title="成员操作"
                  aria-label="成员操作"
                  onClick={(event) => openMenu(event, member.id)}
                >
                  <Ellipsis size={16} />
                </button>
              ) : (
                // Keeps the badges of rows without a menu in line with those that have one.
                actionSlot && <span className="msg-group-more-slot" aria-hidden="true" />
              )}
            </div>
          );
        })
      )}
      {error && <div className="msg-group-err">{error}</div>}
      <button type="button" className="kit-bare-btn msg-group-invite" onClick={props.onInvite}>
        <span className="msg-group-invite-icon">
          <UserPlus size={16} />
        </span>
        邀请好友
      </button>
      {memberMenu && menuMember && (
        <ContextMenu
          x={memberMenu.x}
          y={memberMenu.y}
          items={menuItemsFor(menuMember, displayNameOf(getUser(menuMember.id), menuMember.name), memberMenu)}
          onClose={() => setMemberMenu(null)}
        />
      )}
      {durationMenu && durationMember && (
        <ContextMenu
          x={durationMenu.x}
          y={durationMenu.y}
          items={MUTE_DURATIONS.map(({ label, seconds }) => ({
            key: String(seconds),
            label,
            onClick: () => run(read().muteMember(convId, durationMember.id, seconds)),
          }))}
          onClose={() => setDurationMenu(null)}
        />
      )}
    </div>
  );
}
