// The bodies of the test controls that seed data (history, floods, conversations, peers): read
// member by member, each fault answered as a 400 that names the member.
import { badRequest } from './input.js';
import type { MessagingWorld } from './world.js';

export const invalidSeed = (message: string) => badRequest('INVALID_REQUEST', message);

export function seedFields(input: unknown): Record<string, unknown> {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw invalidSeed('the body must be a JSON object');
  return input as Record<string, unknown>;
}

/** A whole number from `min` to `max`; `fallback` when absent, if there is one. */
export function seedNumber(value: unknown, name: string, min: number, max: number, fallback?: number): number {
  if (value === undefined && fallback !== undefined) return fallback;
  if (!Number.isInteger(value) || (value as number) < min || (value as number) > max) {
    throw invalidSeed(`${name} must be a whole number from ${min} to ${max}`);
  }
  return value as number;
}

/** The text each seeded item is labelled with; `fallback` when absent. */
export function seedLabel(value: unknown, fallback: string): string {
  if (value !== undefined && typeof value !== 'string') throw invalidSeed('label must be a string');
  return value ?? fallback;
}

export function seedUserId(value: unknown, world: MessagingWorld): string {
  if (typeof value !== 'string' || world.user(value) === undefined) throw invalidSeed('userId must name a user');
  return value;
}

/** A conversation and one of its members, who writes what is seeded there. */
export function seedConversationAndSender(fields: Record<string, unknown>, world: MessagingWorld): { conversationId: string; senderId: string } {
  const conversation = typeof fields.conversationId === 'string' ? world.conversations.get(fields.conversationId) : undefined;
  if (conversation === undefined) throw invalidSeed('conversationId must name a conversation');
  if (typeof fields.senderId !== 'string' || !conversation.memberIds.includes(fields.senderId)) {
    throw invalidSeed('senderId must name a member of the conversation');
  }
  return { conversationId: conversation.id, senderId: fields.senderId };
}
