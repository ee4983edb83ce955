// Reading request bodies and queries, and the errors the messaging server answers with.
import { HttpError, type RequestContext } from '../http.js';

export const badRequest = (code: string, message: string): HttpError => new HttpError(400, code, message);
export const forbidden = (message: string, code = 'FORBIDDEN'): HttpError => new HttpError(403, code, message);
export const notFound = (message: string): HttpError => new HttpError(404, 'NOT_FOUND', message);
export const conflict = (code: string, message: string): HttpError => new HttpError(409, code, message);

/** The JSON object body; a request without a body reads as an empty object. */
export function bodyOf(ctx: RequestContext): Record<string, unknown> {
  if (ctx.body === undefined) return {};
  if (typeof ctx.body !== 'object' || ctx.body === null || Array.isArray(ctx.body)) throw badRequest('INVALID_REQUEST', '请求体必须是 JSON 对象');
  return ctx.body as Record<string, unknown>;
}

export function param(ctx: RequestContext, name: string): string {
  return ctx.params[name] ?? '';
}

export function requiredText(fields: Record<string, unknown>, key: string, message: string): string {
  const value = fields[key];
  if (typeof value !== 'string') throw badRequest('INVALID_REQUEST', message);
  return value;
}

export function optionalText(fields: Record<string, unknown>, key: string): string | undefined {
  const value = fields[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw badRequest('INVALID_REQUEST', `${key} 必须是文本`);
  return value;
}

/** A trimmed text of 1 to `maxLength` characters. */
export function cleanName(value: unknown, maxLength: number, what: string): string {
  const text = typeof value === 'string' ? value.trim() : '';
  if (text === '') throw badRequest('INVALID_NAME', `${what}不能为空`);
  if ([...text].length > maxLength) throw badRequest('INVALID_NAME', `${what}最多 ${maxLength} 个字`);
  return text;
}

export function requiredBoolean(fields: Record<string, unknown>, key: string): boolean {
  const value = fields[key];
  if (typeof value !== 'boolean') throw badRequest('INVALID_REQUEST', `${key} 必须是布尔值`);
  return value;
}

export function isWholeNumber(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

export function idList(value: unknown, key: string): string[] {
  if (!Array.isArray(value) || !value.every((item) => typeof item === 'string')) throw badRequest('INVALID_REQUEST', `${key} 必须是文本列表`);
  return [...new Set(value as string[])];
}

/** A whole number from the query, or undefined when the key is absent. */
export function queryNumber(ctx: RequestContext, key: string): number | undefined {
  const text = ctx.query.get(key);
  if (text === null) return undefined;
  if (!/^\d{1,15}$/.test(text)) throw badRequest('INVALID_QUERY', `${key} 必须是非负整数`);
  return Number(text);
}

/** The page size: the query's `limit` (1 to `max`) or the default. */
export function pageLimit(ctx: RequestContext, fallback: number, max = 100): number {
  const limit = queryNumber(ctx, 'limit');
  if (limit === undefined) return fallback;
  if (limit < 1) throw badRequest('INVALID_QUERY', 'limit 至少为 1');
  return Math.min(limit, max);
}

export const ok = { ok: true } as const;
