// One valid record of every kind the server sends, each with every optional member given, as
// JSON values (what a reply or an event carries).

const AT = '2024-05-01T08:00:00.000Z';

export const userRef = { id: 'u1', name: '林晓雨', avatarColor: '#3370ff', online: true };

export const user = {
  id: 'u1',
  name: '林晓雨',
  username: 'linxiaoyu',
  displayUsername: 'LinXiaoyu',
  email: 'l@x.cn',
  avatarColor: '#3370ff',
  online: true,
  signature: '忙碌中',
  title: '工程师',
  department: '研发部',
  mobile: '13800000000',
  city: '上海',
  remark: '小林',
  relation: 'friend',
};

export const lastMessage = { text: '早', at: AT, senderId: 'u1' };

export const conversation = {
  id: 'c1',
  type: 'group',
  name: '读书会',
  peer: user,
  lastMessage,
  unread: 2,
  myLastReadSeq: 5,
  peerLastReadSeq: 4,
  createdAt: AT,
  pinned: true,
  muted: false,
  mentioned: true,
  memberCount: 3,
  ownerId: 'u1',
  avatarColor: '#00b42a',
  avatarUrl: '/media/g1.png',
  nameCustomized: true,
  announcement: '周五读书',
  joinCode: '123456789',
  searchable: true,
  muteAll: false,
  myMuteUntil: AT,
};

export const member = { ...user, role: 'admin', muteUntil: AT };

export const joinRequestConversation = { id: 'c1', name: '读书会', avatarColor: '#00b42a', avatarUrl: '/media/g1.png' };

export const joinRequest = {
  id: 'j1',
  conversationId: 'c1',
  user,
  message: '我是小明',
  createdAt: AT,
  conversation: joinRequestConversation,
};

export const groupSearchHit = {
  id: 'c1',
  name: '读书会',
  avatarColor: '#00b42a',
  avatarUrl: '/media/g1.png',
  joinCode: '123456789',
  memberCount: 3,
};

export const messageImage = { uploadId: 'up1', url: '/media/up1', name: 'a.png', size: 1024, width: 640, height: 480 };
export const messageFile = { uploadId: 'up2', url: '/media/up2', name: 'a.pdf', size: 2048 };
export const messageVoice = { uploadId: 'up3', url: '/media/up3', name: 'a.webm', size: 512, durationSec: 3 };
export const messageVideoThumb = { uploadId: 'up5', url: '/media/up5', width: 320, height: 180 };
export const messageVideo = {
  uploadId: 'up4',
  url: '/media/up4',
  name: 'a.mp4',
  size: 4096,
  durationSec: 12,
  width: 1280,
  height: 720,
  thumb: messageVideoThumb,
};
export const messageCard = { userId: 'u5', name: '阿强', username: 'aqiang', avatarColor: '#ff7d00' };

const attachments = {
  image: messageImage,
  file: messageFile,
  voice: messageVoice,
  video: messageVideo,
  card: messageCard,
};

export const messageRecordItem = { ...attachments, senderName: '阿强', createdAt: AT, type: 'image', text: '[图片]' };
export const messageRecord = { title: '群聊的聊天记录', preview: ['阿强: [图片]'], items: [messageRecordItem] };
export const messageCall = { kind: 'video', status: 'completed', durationSec: 65 };
export const messageReply = { id: 'm0', senderId: 'u2', type: 'text', text: '在吗', recalled: false };
export const messageReaction = { emoji: '👍', count: 2, userIds: ['u1', 'u2'] };
export const messagePin = { by: 'u1', at: AT };

export const message = {
  ...attachments,
  id: 'm1',
  clientId: 'k1',
  seq: 7,
  conversationId: 'c1',
  senderId: 'u1',
  type: 'text',
  text: '早',
  record: messageRecord,
  call: messageCall,
  replyTo: messageReply,
  mentions: ['u2'],
  reactions: [messageReaction],
  pinned: messagePin,
  recalled: false,
  createdAt: AT,
};

export const messagePage = { messages: [message], hasMore: true, hasMoreBefore: false, hasMoreAfter: true };

export const friendRequest = { id: 'r1', from: user, to: { ...user, id: 'u2' }, message: '你好' };
export const friendGroup = { id: 'fg1', name: '同事', sortOrder: 1 };
export const conversationGroup = { id: 'cg1', name: '工作', sortOrder: 2 };
export const assignments = { u1: ['fg1'] };

export const upload = { id: 'up1' };
export const favorite = {
  ...attachments,
  id: 'f1',
  seq: 3,
  createdAt: AT,
  sourceSenderId: 'u2',
  type: 'record',
  text: '[聊天记录]',
  record: messageRecord,
};
export const sticker = { id: 's1', uploadId: 'up1', url: '/media/up1', width: 120, height: 120 };

export const momentImage = { url: '/media/up6', uploadId: 'up6' };
export const momentComment = { id: 'mc1', author: userRef, text: '赞', replyTo: { authorId: 'u2', authorName: '老王' } };
export const momentPost = {
  id: 'p1',
  seq: 5,
  author: userRef,
  text: '晴',
  images: [momentImage],
  likes: [userRef],
  likedByMe: true,
  comments: [momentComment],
  createdAt: AT,
};

export const startedCall = { id: 'k1', calleeId: 'u2' };
export const invitedCall = { id: 'k1', conversationId: 'c1', kind: 'video' };
export const turnCredentials = { urls: ['turn:turn.example:3478'], username: 'u', credential: 'p', ttlSec: 600 };
export const discussion = {
  id: 'd1',
  title: '周会',
  type: 'meeting',
  visibility: 'public',
  status: 'live',
  host: userRef,
  hostId: 'u1',
  liveCount: 2,
  code: '246810',
  createdAt: AT,
  endedAt: AT,
};
export const discussionMessage = { id: 'dm1', senderId: 'u1', text: '大家好', createdAt: AT };

/** One reply that every endpoint can read, whatever members it reads. */
export const everyReply = {
  ...turnCredentials,
  accepted: true,
  user,
  users: [user],
  friends: [user],
  friend: user,
  incoming: [friendRequest],
  outgoing: [friendRequest],
  request: friendRequest,
  groups: [{ ...groupSearchHit, ...friendGroup }],
  group: friendGroup,
  assignments,
  conversations: [conversation],
  conversation,
  messages: [message],
  message,
  hasMore: false,
  members: [member],
  joined: true,
  requests: [joinRequest],
  favorites: [favorite],
  stickers: [sticker],
  sticker,
  call: startedCall,
  discussions: [discussion],
  discussion,
  participants: [userRef],
  posts: [momentPost],
  post: momentPost,
  comment: momentComment,
};
