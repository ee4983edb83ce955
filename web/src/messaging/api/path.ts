// Request paths and query texts. Ids go in as single encoded path segments; "." and ".." are
// refused because the address parser would resolve them and the request would reach another
// endpoint (DELETE /api/friends/.. is DELETE /api/).

import { invalidRequest } from './error';

export function pathSegment(value: string): string {
  if (value === '.' || value === '..') throw invalidRequest();
  try {
    return encodeURIComponent(value);
  } catch {
    // A lone surrogate cannot be encoded.
    throw invalidRequest();
  }
}

/** Tag for endpoint paths: every interpolated value becomes one encoded segment. */
export function apiPath(literals: TemplateStringsArray, ...segments: string[]): string {
  return literals.reduce((path, literal, index) => {
    const segment = segments[index];
    return path + literal + (segment === undefined ? '' : pathSegment(segment));
  }, '');
}

type QueryValue = string | number | null | undefined;

/** Form-encoded query text of the given keys in order, "" when none is given. */
export function formQuery(entries: ReadonlyArray<readonly [string, QueryValue]>): string {
  const params = new URLSearchParams();
  for (const [key, value] of entries) {
    if (value !== undefined && value !== null) params.append(key, String(value));
  }
  const text = params.toString();
  return text === '' ? '' : `?${text}`;
}

export interface MessagePageQuery {
  around?: number | null;
  after?: number | null;
  before?: number | null;
  limit?: number | null;
}

/** At most one position key (around, else after, else before), then limit. */
export function messagePageQuery({ around, after, before, limit }: MessagePageQuery = {}): string {
  const position: [string, QueryValue] =
    around != null ? ['around', around] : after != null ? ['after', after] : ['before', before];
  return formQuery([position, ['limit', limit]]);
}

export interface PagingQuery {
  /** Seq of the oldest item held. */
  before?: number | null;
  limit?: number | null;
}

export function pagingQuery({ before, limit }: PagingQuery = {}): string {
  return formQuery([
    ['before', before],
    ['limit', limit],
  ]);
}

export interface SearchPaging {
  limit?: number | null;
  /** A message seq. */
  before?: number | null;
}

export function buildSearchQuery(q: string, { limit, before }: SearchPaging = {}): string {
  return formQuery([
    ['q', q],
    ['limit', limit],
    ['before', before],
  ]);
}

/** The user and group searches take the text as a URI component after "?q=". */
export function searchTextQuery(text: string): string {
  try {
    return `?q=${encodeURIComponent(text)}`;
  } catch {
    throw invalidRequest();
  }
}
