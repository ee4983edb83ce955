// Method + path routing. A pattern is a path whose segments are literals or `:name`
// parameters; where several patterns fit a path, the one with a literal at the first
// segment where they differ wins, so `/api/users/search` beats `/api/users/:id`.
import { HttpError, errorReply, type Handler, type Reply, type RequestContext } from './http.js';

type Segment = { literal: string } | { param: string };

export interface PathPattern {
  source: string;
  segments: Segment[];
}

export function compilePattern(source: string): PathPattern {
  if (!source.startsWith('/')) throw new Error(`path pattern must begin with "/": ${source}`);
  const segments = source
    .slice(1)
    .split('/')
    .map((part): Segment => {
      if (!part.startsWith(':')) return { literal: part };
      const param = part.slice(1);
      if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(param)) throw new Error(`bad parameter name in ${source}`);
      return { param };
    });
  return { source, segments };
}

function splitPath(path: string): string[] {
  return path.slice(1).split('/');
}

/** The decoded parameters when the path fits the pattern, else undefined. */
export function matchPattern(pattern: PathPattern, path: string): Record<string, string> | undefined {
  const parts = splitPath(path);
  if (parts.length !== pattern.segments.length) return undefined;
  const params: Record<string, string> = {};
  for (const [index, segment] of pattern.segments.entries()) {
    const part = parts[index] ?? '';
    if ('literal' in segment) {
      if (part !== segment.literal) return undefined;
    } else {
      if (part === '') return undefined;
      params[segment.param] = decodeSegment(part);
    }
  }
  return params;
}

function decodeSegment(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch {
    throw new HttpError(400, 'INVALID_PATH', '请求路径编码无效');
  }
}

/** Negative when `a` is the more specific pattern. */
function compareSpecificity(a: PathPattern, b: PathPattern): number {
  for (const [index, segment] of a.segments.entries()) {
    const other = b.segments[index];
    if (other === undefined) break;
    const aLiteral = 'literal' in segment;
    const bLiteral = 'literal' in other;
    if (aLiteral !== bLiteral) return aLiteral ? -1 : 1;
  }
  return 0;
}

interface Route {
  method: string;
  pattern: PathPattern;
  handler: Handler;
}

export type RouteMatch =
  | { kind: 'found'; handler: Handler; params: Record<string, string> }
  | { kind: 'method-not-allowed'; allowed: string[] }
  | { kind: 'not-found' };

export class Router {
  private readonly routes: Route[] = [];

  add(method: string, pattern: string, handler: Handler): this {
    this.routes.push({ method: method.toUpperCase(), pattern: compilePattern(pattern), handler });
    return this;
  }

  get(pattern: string, handler: Handler): this {
    return this.add('GET', pattern, handler);
  }

  post(pattern: string, handler: Handler): this {
    return this.add('POST', pattern, handler);
  }

  delete(pattern: string, handler: Handler): this {
    return this.add('DELETE', pattern, handler);
  }

  match(method: string, path: string): RouteMatch {
    const fitting = this.routes
      .map((route) => ({ route, params: matchPattern(route.pattern, path) }))
      .filter((entry): entry is { route: Route; params: Record<string, string> } => entry.params !== undefined)
      .sort((a, b) => compareSpecificity(a.route.pattern, b.route.pattern));
    if (fitting.length === 0) return { kind: 'not-found' };
    const upper = method.toUpperCase();
    const hit = fitting.find((entry) => entry.route.method === upper);
    if (hit) return { kind: 'found', handler: hit.route.handler, params: hit.params };
    return { kind: 'method-not-allowed', allowed: [...new Set(fitting.map((entry) => entry.route.method))] };
  }

  /** Runs the matching handler, or answers 404 / 405 in the error body format. */
  async dispatch(ctx: Omit<RequestContext, 'params'>): Promise<Reply> {
    const found = this.match(ctx.method, ctx.path);
    switch (found.kind) {
      case 'found':
        return found.handler({ ...ctx, params: found.params });
      case 'method-not-allowed': {
        const reply = errorReply(405, 'METHOD_NOT_ALLOWED', '不支持的请求方法');
        return { ...reply, headers: { Allow: found.allowed.join(', ') } };
      }
      case 'not-found':
        return errorReply(404, 'NOT_FOUND', '接口不存在');
    }
  }
}
