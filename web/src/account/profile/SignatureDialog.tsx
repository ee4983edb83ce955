import { useChatSelector } from '../../messaging/store';
import { SIGNATURE_MAX } from './profileRules';
import { ProfileTextDialog } from './ProfileTextDialog';

export interface SignatureDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Saving an empty text clears the signature. */
export function SignatureDialog({ open, onClose }: SignatureDialogProps) {
  const { me, setSignature } = useChatSelector((s) => ({ me: s.me, setSignature: s.setSignature }));
  return (
    <ProfileTextDialog
      open={open}
      onClose={onClose}
      title="个性签名"
      current={me?.signature ?? ''}
      placeholder="写一句话介绍自己"
      hint="留空并保存即可清除签名"
      max={SIGNATURE_MAX}
      requireText={false}
      save={setSignature}
    />
  );
}
