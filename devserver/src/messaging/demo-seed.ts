// What the demo adds beyond the shared seed: one message of every kind with real small
// media, reactions and a pin, group roles and settings, a pending friend request, tags,
// a sticker, a favourite, moments and discussion rooms.
import { CLIP_HEIGHT, CLIP_WIDTH, blueClipWebm, gradientPng, toneWav } from './media-samples.js';
import { previewText } from './preview-text.js';
import type { StoredConversation, StoredDiscussion, StoredMessage } from './records.js';
import { storeUpload } from './stored-uploads.js';
import { contentOf } from './views.js';
import type { MessagingWorld } from './world.js';

const minutesAfter = (start: string, minutes: number) => new Date(Date.parse(start) + minutes * 60_000).toISOString();

function conversation(world: MessagingWorld, id: string): StoredConversation {
  const found = world.conversations.get(id);
  if (found === undefined) throw new Error(`the demo seed needs the conversation ${id}`);
  return found;
}

function addMediaMessages(world: MessagingWorld): void {
  const chat = conversation(world, 'c_lin_chen');
  const team = conversation(world, 'c_team');
  const photo = storeUpload(world, { ownerId: 'u_chen', name: '登录页截图.png', mime: 'image/png', data: gradientPng(320, 200, [79, 124, 255], [224, 88, 138]), width: 320, height: 200 });
  const doc = storeUpload(world, {
    ownerId: 'u_lin',
    name: '需求说明.txt',
    mime: 'text/plain',
    data: Buffer.from('登录页改版需求\n1. 支持邮箱或用户名登录\n2. 两步验证\n3. 记住账号\n'),
    width: null,
    height: null,
  });
  const voice = storeUpload(world, { ownerId: 'u_chen', name: '语音.wav', mime: 'audio/wav', data: toneWav(1), width: null, height: null });
  const clip = storeUpload(world, { ownerId: 'u_lin', name: '交互演示.webm', mime: 'video/webm', data: blueClipWebm(), width: CLIP_WIDTH, height: CLIP_HEIGHT });
  const thumb = storeUpload(world, { ownerId: 'u_lin', name: '交互演示.png', mime: 'image/png', data: gradientPng(CLIP_WIDTH, CLIP_HEIGHT, [79, 124, 255], [79, 124, 255]), width: CLIP_WIDTH, height: CLIP_HEIGHT });
  const zhou = world.user('u_zhou');
  const start = '2025-03-03T02:00:00.000Z';
  const at = (minutes: number) => ({ createdAt: minutesAfter(start, minutes) });
  const attachment = (upload: typeof photo) => ({ uploadId: upload.id, url: upload.url, name: upload.name, size: upload.size });

  world.appendMessage(chat, { senderId: 'u_chen', type: 'image', text: previewText('image'), image: { ...attachment(photo), width: photo.width, height: photo.height }, ...at(0) });
  world.appendMessage(chat, { senderId: 'u_lin', type: 'file', text: previewText('file', doc.name), file: attachment(doc), ...at(1) });
  world.appendMessage(chat, { senderId: 'u_chen', type: 'voice', text: previewText('voice'), voice: { ...attachment(voice), durationSec: 1 }, ...at(2) });
  world.appendMessage(chat, {
    senderId: 'u_lin',
    type: 'video',
    text: previewText('video'),
    video: { ...attachment(clip), durationSec: 1, width: CLIP_WIDTH, height: CLIP_HEIGHT, thumb: { uploadId: thumb.id, url: thumb.url, width: CLIP_WIDTH, height: CLIP_HEIGHT } },
    ...at(3),
  });
  if (zhou !== undefined) {
    const card = { userId: zhou.id, name: zhou.name, username: zhou.displayUsername || zhou.username, avatarColor: zhou.avatarColor };
    world.appendMessage(chat, { senderId: 'u_lin', type: 'card', text: previewText('card', zhou.name), card, ...at(4) });
  }
  const merged = team.messages.filter((message) => message.type === 'text').slice(0, 3);
  const items = merged.map((message) => ({ ...contentOf(message), senderName: world.user(message.senderId)?.name ?? '', createdAt: message.createdAt }));
  world.appendMessage(chat, {
    senderId: 'u_lin',
    type: 'record',
    text: previewText('record'),
    record: { title: `${team.name}的聊天记录`, preview: items.map((item) => `${item.senderName}: ${item.text}`), items },
    ...at(5),
  });
  world.appendMessage(chat, { senderId: 'u_lin', type: 'call', text: '[视频通话]', call: { kind: 'video', status: 'completed', durationSec: 65 }, ...at(7) });
  world.appendMessage(chat, { senderId: 'u_chen', type: 'text', text: '视频里的动效挺顺的，我按这个做。', ...at(8) });
  // 林晓雨 has seen everything up to the call; 陈浩然's last line is new to her.
  chat.readSeq.set('u_lin', chat.nextSeq - 2);

  storeSticker(world, 'u_lin', gradientPng(120, 120, [245, 158, 11], [239, 68, 68]));
  world.favorites.push({
    id: world.newId('fav'),
    seq: 1,
    ownerId: 'u_lin',
    sourceMessageId: (team.messages[2] as StoredMessage).id,
    sourceSenderId: (team.messages[2] as StoredMessage).senderId,
    createdAt: '2025-03-02T09:10:00.000Z',
    ...contentOf(team.messages[2] as StoredMessage),
  });
  addMoments(world, photo.id);
}

function storeSticker(world: MessagingWorld, ownerId: string, png: Buffer): void {
  const upload = storeUpload(world, { ownerId, name: '自定义表情.png', mime: 'image/png', data: png, width: 120, height: 120 });
  world.stickers.push({ id: world.newId('st'), ownerId, uploadId: upload.id });
}

function addGroupSettings(world: MessagingWorld): void {
  const team = conversation(world, 'c_team');
  const group = team.group;
  if (group === undefined) return;
  group.adminIds.add('u_zhou');
  group.announcement = '周五发布第一个测试版，请大家提前自测。';
  group.searchable = true;
  const [first, second, third] = team.messages.slice(1);
  if (first !== undefined) first.pinned = { by: 'u_lin', at: '2025-03-02T09:05:00.000Z' };
  if (second !== undefined) second.reactions.push({ emoji: '👍', userIds: ['u_lin', 'u_chen'] });
  if (third !== undefined) third.reactions.push({ emoji: '🎉', userIds: ['u_zhou'] }, { emoji: '👍', userIds: ['u_lin'] });
}

function addContacts(world: MessagingWorld): void {
  world.friendRequests.push({ id: world.newId('fr'), fromId: 'u_chen', toId: 'u_zhou', message: '你好，我是研发部的陈浩然', createdAt: '2025-03-03T03:00:00.000Z' });
  world.remarks.set('u_lin', new Map([['u_chen', '浩然（前端）']]));
  world.tagsOf('friend', 'u_lin').push({ id: world.newId('fg'), name: '同事', memberIds: ['u_chen', 'u_zhou'] }, { id: world.newId('fg'), name: '设计', memberIds: ['u_zhou'] });
  world.tagsOf('conversation', 'u_lin').push({ id: world.newId('cg'), name: '工作', memberIds: ['c_team', 'c_lin_chen'] });
}

function addMoments(world: MessagingWorld, photoId: string): void {
  world.moments.push(
    { id: world.newId('mo'), seq: 1, authorId: 'u_chen', text: '新版登录页的第一版跑起来了，欢迎试用提意见。', uploadIds: [], likeIds: ['u_lin'], comments: [], createdAt: '2025-03-03T04:00:00.000Z' },
    {
      id: world.newId('mo'),
      seq: 2,
      authorId: 'u_zhou',
      text: '今天的配色草稿。',
      uploadIds: [photoId],
      likeIds: ['u_lin'],
      comments: [{ id: world.newId('mc'), authorId: 'u_lin', text: '这个渐变好看！', createdAt: '2025-03-03T05:10:00.000Z' }],
      createdAt: '2025-03-03T05:00:00.000Z',
    },
  );
}

function room(world: MessagingWorld, fields: Pick<StoredDiscussion, 'title' | 'type' | 'hostId' | 'code' | 'status' | 'createdAt' | 'endedAt'>): StoredDiscussion {
  return { id: world.newId('d'), visibility: 'public', participantIds: [], everInsideIds: new Set(), admittedIds: new Set(), messages: [], ...fields };
}

// Every seeded room has ended: going offline takes a user out of a room, and nobody is
// online when the server starts, so a live room would list nobody inside.
function addDiscussions(world: MessagingWorld): void {
  const review = room(world, { title: '深色主题评审', type: 'meeting', hostId: 'u_zhou', code: '314159', status: 'ended', createdAt: '2025-03-03T06:00:00.000Z', endedAt: '2025-03-03T06:40:00.000Z' });
  for (const id of ['u_lin', 'u_zhou']) review.everInsideIds.add(id);
  const weekly = room(world, { title: '周会', type: 'meeting', hostId: 'u_lin', code: '271828', status: 'ended', createdAt: '2025-03-02T02:00:00.000Z', endedAt: '2025-03-02T02:45:00.000Z' });
  for (const id of ['u_lin', 'u_chen', 'u_zhou']) weekly.everInsideIds.add(id);
  weekly.messages.push({ id: world.newId('dm'), senderId: 'u_chen', text: '本周进度已同步到文档。', createdAt: '2025-03-02T02:30:00.000Z' });
  for (const discussion of [review, weekly]) world.discussions.set(discussion.id, discussion);
}

export function addDemoExtras(world: MessagingWorld): void {
  addGroupSettings(world);
  addMediaMessages(world);
  addContacts(world);
  addDiscussions(world);
}
