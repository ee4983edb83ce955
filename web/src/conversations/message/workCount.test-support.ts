// Work counted instead of timed: a count of steps cannot fail on a busy machine, and a cost
// that grows with the square shows in it as plainly as in a clock.

/** Counts steps of work; past its limit it stops the run, so a cost that grows with the square fails at once. */
class WorkMeter {
  steps = 0;
  constructor(private readonly limit: number) {}
  add(steps: number): void {
    this.steps += steps;
    if (this.steps > this.limit) throw new Error(`more than ${this.limit} steps of work`);
  }
}

/**
 * The text behind a stand-in that counts the characters read from it: one for a character, the
 * stretch passed over for a search, the part taken for a slice, and the whole text for any other
 * use (a conversion, a method not listed), which may read all of it.
 */
function countedText(text: string, meter: WorkMeter): string {
  const search = (needle: string, from = 0) => {
    const start = Math.min(Math.max(0, from), text.length);
    const found = text.indexOf(needle, start);
    meter.add(found === -1 ? text.length - start : found - start + needle.length);
    return found;
  };
  const one = (at: number) => {
    meter.add(1);
    return at;
  };
  const whole = () => {
    meter.add(text.length);
    return text;
  };
  const methods = new Map<PropertyKey, unknown>([
    ['indexOf', search],
    ['includes', (needle: string, from?: number) => search(needle, from) !== -1],
    [
      'startsWith',
      (needle: string, at = 0) => {
        meter.add(needle.length);
        return text.startsWith(needle, at);
      },
    ],
    ['charCodeAt', (at: number) => text.charCodeAt(one(at))],
    ['codePointAt', (at: number) => text.codePointAt(one(at))],
    ['charAt', (at: number) => text.charAt(one(at))],
    [
      'slice',
      (start?: number, end?: number) => {
        const part = text.slice(start, end);
        meter.add(part.length);
        return part;
      },
    ],
    [Symbol.toPrimitive, whole],
    ['toString', whole],
    ['valueOf', whole],
  ]);
  const stand = new Proxy(
    {},
    {
      get(_target, key) {
        if (key === 'length') return text.length;
        if (typeof key === 'string' && /^\d+$/.test(key)) return text[one(Number(key))];
        if (methods.has(key)) return methods.get(key);
        const value: unknown = Reflect.get(Object(whole()), key);
        return typeof value === 'function' ? value.bind(text) : value;
      },
    },
  );
  return stand as unknown as string;
}

// The walks over a list that the array methods make: each counts the whole list.
const LIST_WALKS = [
  'every',
  'filter',
  'find',
  'findIndex',
  'findLast',
  'findLastIndex',
  'forEach',
  'includes',
  'indexOf',
  'map',
  'reduce',
  'some',
] as const;

/**
 * The work of one run: the characters it reads from its counted text, the items of every array
 * method's walk and every step of an iteration over an array (`for…of`, spreading). The methods
 * are counted only while the run lasts.
 */
export function workOf(run: (text: (plain: string) => string) => void, limit = Infinity): number {
  const meter = new WorkMeter(limit);
  const arrays = Array.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  const steps = Object.getPrototypeOf([][Symbol.iterator]()) as { next: () => unknown };
  const originals = LIST_WALKS.map((name) => arrays[name]!);
  const next = steps.next;
  // Plain loops from here on: the counted methods must not count (or stop) their own setting up.
  for (let index = 0; index < LIST_WALKS.length; index += 1) {
    const original = originals[index]!;
    arrays[LIST_WALKS[index]!] = function (this: unknown[], ...args: unknown[]) {
      meter.add(this.length);
      return original.apply(this, args);
    };
  }
  steps.next = function (this: unknown) {
    meter.add(1);
    return next.call(this);
  };
  try {
    run((plain) => countedText(plain, meter));
  } finally {
    steps.next = next;
    for (let index = 0; index < LIST_WALKS.length; index += 1) arrays[LIST_WALKS[index]!] = originals[index]!;
  }
  return meter.steps;
}
