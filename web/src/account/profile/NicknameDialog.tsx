import { useChatSelector } from '../../messaging/store';
import { NICKNAME_MAX } from './profileRules';
import { ProfileTextDialog } from './ProfileTextDialog';

export interface NicknameDialogProps {
  open: boolean;
  onClose: () => void;
}

export function NicknameDialog({ open, onClose }: NicknameDialogProps) {
  const { me, setName } = useChatSelector((s) => ({ me: s.me, setName: s.setName }));
  return (
    <ProfileTextDialog
      open={open}
      onClose={onClose}
      title="修改昵称"
      current={me?.name ?? ''}
      placeholder="输入新昵称"
      hint="昵称不能为空，好友将实时看到新昵称"
      max={NICKNAME_MAX}
      requireText
      save={setName}
    />
  );
}
