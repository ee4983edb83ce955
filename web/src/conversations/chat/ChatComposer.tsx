// The composer at the bottom of the chat window, fed with the window's composer inputs.

import { MessageComposer, type MessageComposerProps } from '../composer';

type WindowGiven = 'replyTo' | 'onCancelReply' | 'mentionMembers' | 'onPickMention';

/** The composer's inputs as the window names them; the reply and mention inputs are always given. */
export type ChatComposerInputs = Omit<MessageComposerProps, 'convId' | 'value' | 'onChange' | WindowGiven> &
  Required<Pick<MessageComposerProps, WindowGiven>> & {
    draft: string;
    onDraftChange: (text: string) => void;
  };

export interface ChatComposerProps {
  convId: string;
  inputs: ChatComposerInputs;
}

/** `inputs` may be a wider object (the window's own properties): only the composer's are handed on. */
export function ChatComposer({ convId, inputs }: ChatComposerProps) {
  return (
    <MessageComposer
      convId={convId}
      value={inputs.draft}
      onChange={inputs.onDraftChange}
      replyTo={inputs.replyTo}
      onCancelReply={inputs.onCancelReply}
      mentionMembers={inputs.mentionMembers}
      onPickMention={inputs.onPickMention}
      onSend={inputs.onSend}
      onSendImage={inputs.onSendImage}
      onSendFile={inputs.onSendFile}
      onSendVoice={inputs.onSendVoice}
      onRecordError={inputs.onRecordError}
      onSendVideo={inputs.onSendVideo}
      onVideoError={inputs.onVideoError}
      onPickCard={inputs.onPickCard}
      onSendSticker={inputs.onSendSticker}
      onStickerError={inputs.onStickerError}
    />
  );
}
