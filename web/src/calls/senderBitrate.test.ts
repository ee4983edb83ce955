import { describe, expect, it, vi } from 'vitest';
import { capSenderBitrate, cappedParameters, type SenderParameters } from './senderBitrate';

describe('cappedParameters', () => {
  it.each([
    ['no encodings get one', { encodings: [] }, { encodings: [{ maxBitrate: 800_000 }] }],
    ['a different cap is replaced', { encodings: [{ maxBitrate: 2_000_000 }, {}] }, { encodings: [{ maxBitrate: 800_000 }, { maxBitrate: 800_000 }] }],
    ['already capped', { encodings: [{ maxBitrate: 800_000 }] }, null],
  ])('%s', (_name, params: SenderParameters, expected) => {
    expect(cappedParameters(params, 800_000)).toEqual(expected);
  });

  it('keeps the other parameters', () => {
    const params = { transactionId: 't1', encodings: [{}] };
    expect(cappedParameters(params, 5)).toEqual({ transactionId: 't1', encodings: [{ maxBitrate: 5 }] });
  });
});

describe('capSenderBitrate', () => {
  it('caps at once and again after a reconnection, quietly when the sender refuses', async () => {
    let params: SenderParameters = { encodings: [] };
    const sender = {
      getParameters: vi.fn(() => params),
      setParameters: vi.fn(async (next: SenderParameters) => {
        params = next;
      }),
    };
    const pc = Object.assign(new EventTarget(), { connectionState: 'new' });
    capSenderBitrate(sender, pc, 800_000);
    await Promise.resolve();
    expect(sender.setParameters).toHaveBeenCalledTimes(1);
    params = { encodings: [{ maxBitrate: 2_500_000 }] };
    pc.connectionState = 'connected';
    pc.dispatchEvent(new Event('connectionstatechange'));
    await Promise.resolve();
    expect(params.encodings[0]?.maxBitrate).toBe(800_000);
    sender.getParameters.mockImplementation(() => {
      throw new Error('closed');
    });
    expect(() => pc.dispatchEvent(new Event('connectionstatechange'))).not.toThrow();
  });
});
