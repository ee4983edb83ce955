// The texts that failed account-server replies turn into, first matching rule first.

export const NETWORK_FAILURE_TEXT = '无法连接认证服务器,请检查网络';
/** The profile-image requests use a full-width comma. */
export const PROFILE_NETWORK_FAILURE_TEXT = '无法连接认证服务器，请检查网络';
export const TOO_MANY_ATTEMPTS_TEXT = '尝试过于频繁,请稍后再试';

function field(body: unknown, key: string): unknown {
  return typeof body === 'object' && body !== null ? (body as Record<string, unknown>)[key] : undefined;
}

export function bodyCode(body: unknown): string | undefined {
  const code = field(body, 'code');
  return typeof code === 'string' ? code : undefined;
}

/** The body's `message`, else its `error.message`, when a non-empty text. */
export function bodyMessage(body: unknown): string | undefined {
  for (const message of [field(body, 'message'), field(field(body, 'error'), 'message')]) {
    if (typeof message === 'string' && message !== '') return message;
  }
  return undefined;
}

const SIGN_IN_CODE_TEXTS: Record<string, string> = {
  INVALID_EMAIL_OR_PASSWORD: '账号或密码错误',
  INVALID_USERNAME_OR_PASSWORD: '账号或密码错误',
  USER_NOT_FOUND: '账号不存在',
  INVALID_PASSWORD: '密码错误',
  EMAIL_NOT_VERIFIED: '邮箱尚未验证,请先前往网页端完成验证',
  TOO_MANY_REQUESTS: TOO_MANY_ATTEMPTS_TEXT,
};

export function signInErrorText(status: number, body: unknown): string {
  const code = bodyCode(body);
  if (code !== undefined && Object.hasOwn(SIGN_IN_CODE_TEXTS, code)) return SIGN_IN_CODE_TEXTS[code]!;
  if (status === 429) return TOO_MANY_ATTEMPTS_TEXT;
  if (status === 401) return '账号或密码错误';
  return bodyMessage(body) ?? `登录失败(${status})`;
}

export interface VerificationFailure {
  message: string;
  /** The verification step is over: the user starts again from the password. */
  expired: boolean;
}

export function verificationFailure(status: number, body: unknown): VerificationFailure {
  const code = bodyCode(body);
  if (code === 'INVALID_CODE') return { message: '验证码错误,请重试', expired: false };
  if (code === 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE' || code === 'INVALID_TWO_FACTOR_COOKIE') {
    return { message: '验证已失效,请重新登录', expired: true };
  }
  if (code === 'ACCOUNT_TEMPORARILY_LOCKED' || status === 429) return { message: TOO_MANY_ATTEMPTS_TEXT, expired: true };
  const message = field(body, 'message');
  return {
    message: typeof message === 'string' && message !== '' ? message : `验证失败(${status})`,
    expired: status === 401,
  };
}

/** Failed profile-image request: the server's message, else the fallback with the status. */
export function profileRequestErrorText(status: number, body: unknown, fallback: string): string {
  return bodyMessage(body) ?? `${fallback}（${status}）`;
}
