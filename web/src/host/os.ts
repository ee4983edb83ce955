import { hostBridge } from './bridge';

/** The platform the host publishes ("linux"), or undefined outside the host. */
export function platform(): string | undefined {
  const value = hostBridge()?.os?.platform;
  return typeof value === 'string' ? value : undefined;
}
