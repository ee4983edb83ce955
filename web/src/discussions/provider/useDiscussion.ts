import { useContext } from 'react';
import { DiscussionContext, type DiscussionContextValue } from './context';

export type { DiscussionContextValue } from './context';
export { MAX_CAMERA_PEOPLE } from './context';

/** The current discussion room and its actions. */
export function useDiscussion(): DiscussionContextValue {
  const value = useContext(DiscussionContext);
  if (!value) throw new Error('useDiscussion 必须在 <DiscussionProvider> 内使用');
  return value;
}
