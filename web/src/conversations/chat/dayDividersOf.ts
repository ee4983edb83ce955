// The timeline's day labels, with each message's calendar day worked out once for its record:
// only the first message of each day needs a label, so only those go to the formatter. A list
// that only grew at its end is searched for new days from where the last one ended.

import type { Message } from '../../messaging';
import { dayDividers } from '../../theme/format';
import { startsWithAll } from '../message/grownList';

export function createDayDividers(): (messages: readonly Message[]) => Map<string, string> {
  const days = new WeakMap<Message, string>();
  const dayOf = (message: Message) => {
    let day = days.get(message);
    if (day === undefined) {
      const date = new Date(message.createdAt);
      day = `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
      days.set(message, day);
    }
    return day;
  };
  let last: { messages: readonly Message[]; firsts: readonly Message[] } = { messages: [], firsts: [] };
  return (messages) => {
    const grown = startsWithAll(last.messages, messages);
    const firsts = grown ? [...last.firsts] : [];
    for (let i = grown ? last.messages.length : 0; i < messages.length; i += 1) {
      const message = messages[i]!;
      if (i === 0 || dayOf(message) !== dayOf(messages[i - 1]!)) firsts.push(message);
    }
    last = { messages, firsts };
    return dayDividers(firsts);
  };
}
