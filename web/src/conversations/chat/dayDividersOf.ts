// The timeline's day labels, with each message's calendar day worked out once for its record:
// only the first message of each day needs a label, so only those go to the formatter.

import type { Message } from '../../messaging';
import { dayDividers } from '../../theme/format';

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
  return (messages) =>
    dayDividers(messages.filter((message, i) => i === 0 || dayOf(message) !== dayOf(messages[i - 1]!)));
}
