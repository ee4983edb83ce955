import { connectionsTo, killPaths, type DeadPaths } from '../harness/deadPaths';
import { sleepProcesses, type Sleep } from '../harness/sleep';
import { rest, sessionOf, type Control } from './messenger-steps';

// Steps shared by the checks of a page that sleeps while the network changes under it, in
// Chromium and in the host: the processes stop, every connection they hold to the messaging
// server loses its path, the peer writes meanwhile, and the processes go on.

export const CONVERSATION = 'c_lin_chen';
export const PEER = 'u_chen';
export const MISSED = ['睡着时 1', '睡着时 2', '睡着时 3'];

export interface Asleep {
  sleep: Sleep;
  dead: DeadPaths;
}

/** Stops the processes, cuts the paths of all their connections to the messaging server, and has the peer write. */
export async function sleepWhilePathsDie(pids: readonly number[], messagingUrl: string, control: Control): Promise<Asleep> {
  const port = Number(new URL(messagingUrl).port);
  const sleep = sleepProcesses(pids);
  const dead = killPaths(port, connectionsTo(port, pids));
  const peer = await sessionOf(control, PEER);
  for (const [n, text] of MISSED.entries()) {
    await rest(messagingUrl, peer, 'POST', `/api/conversations/${CONVERSATION}/messages`, { text, clientId: `asleep-${n}` });
  }
  return { sleep, dead };
}

/** How many messages with this text the peer finds in the conversation. */
export async function copiesOnServer(messagingUrl: string, control: Control, text: string): Promise<number> {
  const response = await fetch(`${messagingUrl}/api/conversations/${CONVERSATION}/messages`, {
    headers: { authorization: `Bearer ${await sessionOf(control, PEER)}` },
  });
  if (!response.ok) throw new Error(`messages: ${response.status}`);
  const { messages } = (await response.json()) as { messages: Array<{ text: string }> };
  return messages.filter((message) => message.text === text).length;
}
