// Seed data the state starts from and returns to on reset. Every call builds fresh objects,
// so nothing a test changes leaks into the next seeding.
import type { SeedData, StoredConversation, StoredMessage, StoredUser } from './model.js';

export type SeedName = 'demo' | 'empty';

export const SEED_NAMES: readonly SeedName[] = ['demo', 'empty'];

export function isSeedName(value: string): value is SeedName {
  return (SEED_NAMES as readonly string[]).includes(value);
}

export function buildSeed(name: SeedName): SeedData {
  return name === 'demo' ? demoSeed() : { users: [], friendships: [], conversations: [], messages: [] };
}

function demoUsers(): StoredUser[] {
  return [
    {
      id: 'u_lin',
      name: '林晓雨',
      username: 'linxiaoyu',
      displayUsername: 'LinXiaoyu',
      email: 'lin.xiaoyu@example.com',
      // Salted hash of the demo password xiaoyu123 (README), made once so seeding costs nothing.
      passwordHash: 'scrypt$qLrkimWAs7WhyhvUfDqcyg$Rz68HUxffTkSO03FBHAQHEli7YzBX0KyZirOTcjGiEU',
      image: null,
      avatarColor: '#4f7cff',
      online: false,
      signature: '保持好奇，慢慢来。',
      title: '产品经理',
      department: '产品部',
      mobile: '13800000001',
      city: '上海',
    },
    {
      id: 'u_chen',
      name: '陈浩然',
      username: 'chenhaoran',
      displayUsername: 'ChenHaoran',
      email: 'chen.haoran@example.com',
      // Salted hash of the demo password haoran123 (README), made once so seeding costs nothing.
      passwordHash: 'scrypt$sOX--faX8K29anql9mVcDg$Kk413mYPS1uNy4eQOMsxckK4jH4sN2TAaziLlrzitCY',
      image: null,
      avatarColor: '#22a06b',
      online: false,
      signature: '代码写完，记得提交。',
      title: '前端工程师',
      department: '研发部',
      mobile: '13800000002',
      city: '杭州',
    },
    {
      id: 'u_zhou',
      name: '周梦琪',
      username: 'zhoumengqi',
      displayUsername: 'ZhouMengqi',
      email: 'zhou.mengqi@example.com',
      // Salted hash of the demo password mengqi123 (README), made once so seeding costs nothing.
      passwordHash: 'scrypt$XI9QOl2HMIv_oMr8eyMANA$58kavyhUER6QDSl4yLsXtG5pckP-890WeJmhQOzX2uU',
      image: null,
      avatarColor: '#e0588a',
      online: false,
      signature: '好的设计是看不见的。',
      title: '视觉设计师',
      department: '设计部',
      mobile: '13800000003',
      city: '北京',
    },
  ];
}

type Line = [senderId: string, text: string, type?: 'system'];

/** Messages one minute apart from `start`, numbered from seq 1. */
function thread(conversationId: string, start: string, lines: Line[]): StoredMessage[] {
  const startMs = Date.parse(start);
  return lines.map(([senderId, text, type], index) => ({
    id: `${conversationId}_m${index + 1}`,
    seq: index + 1,
    conversationId,
    senderId,
    type: type ?? 'text',
    text,
    recalled: false,
    createdAt: new Date(startMs + index * 60_000).toISOString(),
  }));
}

function demoSeed(): SeedData {
  const linChen = thread('c_lin_chen', '2025-03-03T01:30:00.000Z', [
    ['u_lin', '浩然，登录页的新版设计稿发你了，有空看一下？'],
    ['u_chen', '收到，我下午过一遍。'],
    ['u_chen', '两步验证那一屏的返回按钮要不要放到左上角？'],
    ['u_lin', '可以，和梦琪确认一下视觉就行。'],
    ['u_chen', '好的👌'],
  ]);
  const linZhou = thread('c_lin_zhou', '2025-03-03T06:10:00.000Z', [
    ['u_zhou', '晓雨，头像裁剪的交互稿更新了。'],
    ['u_lin', '太好了，明天评审的时候一起看。'],
  ]);
  const team = thread('c_team', '2025-03-02T09:00:00.000Z', [
    ['c_team', '林晓雨 创建了群聊', 'system'],
    ['u_lin', '大家好，这个群用来同步桌面客户端的进度。'],
    ['u_zhou', '收到！本周先把深色主题做完。'],
    ['u_chen', '周五前可以出第一个测试版。'],
  ]);
  // A member has read at least up to their own last message, as sending marks it read.
  const conversations: StoredConversation[] = [
    {
      id: 'c_lin_chen',
      type: 'p2p',
      name: '',
      memberIds: ['u_lin', 'u_chen'],
      createdAt: '2025-03-01T08:00:00.000Z',
      readSeq: { u_lin: 5, u_chen: 5 },
    },
    {
      id: 'c_lin_zhou',
      type: 'p2p',
      name: '',
      memberIds: ['u_lin', 'u_zhou'],
      createdAt: '2025-03-01T08:05:00.000Z',
      readSeq: { u_lin: 2, u_zhou: 2 },
    },
    {
      id: 'c_team',
      type: 'group',
      name: '产品小分队',
      memberIds: ['u_lin', 'u_chen', 'u_zhou'],
      ownerId: 'u_lin',
      avatarColor: '#f59e0b',
      nameCustomized: true,
      createdAt: '2025-03-02T09:00:00.000Z',
      readSeq: { u_lin: 2, u_chen: 4, u_zhou: 3 },
    },
  ];
  return {
    users: demoUsers(),
    friendships: [
      ['u_lin', 'u_chen'],
      ['u_lin', 'u_zhou'],
    ],
    conversations,
    messages: [...linChen, ...linZhou, ...team],
  };
}
