import type { ReactNode } from 'react';

export interface TextSpan {
  text: string;
  hit: boolean;
}

/**
 * The text cut into plain and matching spans, matched case-insensitively from the start and
 * resuming after each hit. Hits keep the text's own letters. Each place is compared on its own
 * (rather than indexing into a lower-cased copy), so letters whose lower case has another
 * length cannot shift the marks.
 */
export function highlightSpans(text: string, query: string): TextSpan[] {
  if (query === '' || query.length > text.length) return [{ text, hit: false }];
  const needle = query.toLowerCase();
  const spans: TextSpan[] = [];
  let plainFrom = 0;
  let at = 0;
  while (at + query.length <= text.length) {
    if (text.slice(at, at + query.length).toLowerCase() === needle) {
      if (at > plainFrom) spans.push({ text: text.slice(plainFrom, at), hit: false });
      spans.push({ text: text.slice(at, at + query.length), hit: true });
      at += query.length;
      plainFrom = at;
    } else {
      at += 1;
    }
  }
  if (plainFrom < text.length || spans.length === 0) spans.push({ text: text.slice(plainFrom), hit: false });
  return spans;
}

/** The text with every case-insensitive occurrence of the query marked. */
export function highlightMatches(text: string, query: string): ReactNode {
  const spans = highlightSpans(text, query);
  if (spans.length === 1 && !spans[0]!.hit) return text;
  return spans.map((span, index) =>
    span.hit ? (
      <mark key={index} className="msg-search-hl">
        {span.text}
      </mark>
    ) : (
      span.text
    ),
  );
}
