import { describe, expect, it } from 'vitest';
import { createPresetApplier, type PresetWindow } from './windowPresets';

function recordingWindow(failOn?: string) {
  const calls: string[] = [];
  const step = (name: string) => async () => {
    calls.push(name);
    if (name === failOn) throw new Error('refused');
  };
  const window: PresetWindow = {
    setResizable: async (value) => void calls.push(`resizable ${value}`),
    setMinSize: async (width, height) => {
      calls.push(`min ${width}x${height}`);
      if (failOn === 'min') throw new Error('refused');
    },
    setSize: async (width, height) => void calls.push(`size ${width}x${height}`),
    center: step('center'),
    show: step('show'),
    setFocus: step('focus'),
  };
  return { calls, window };
}

const LOGIN = ['resizable false', 'min 340x500', 'size 340x500', 'center'];
const MAIN = ['resizable true', 'min 860x600', 'size 1000x700', 'center'];

describe('window presets', () => {
  it('size before showing, and a repeated preset is skipped', async () => {
    const { calls, window } = recordingWindow();
    const { applyWindowPreset, initWindow } = createPresetApplier(true, window);
    await initWindow(true);
    await applyWindowPreset('main');
    expect(calls).toEqual([...MAIN, 'show', 'focus']);
  });

  it('a preset requested while the window is being shown waits for it', async () => {
    const { calls, window } = recordingWindow();
    const { applyWindowPreset, initWindow } = createPresetApplier(true, window);
    void initWindow(true);
    await applyWindowPreset('login');
    expect(calls).toEqual([...MAIN, 'show', 'focus', ...LOGIN]);
  });

  it('quick changes never interleave and end at the last preset', async () => {
    const { calls, window } = recordingWindow();
    const { applyWindowPreset } = createPresetApplier(true, window);
    void applyWindowPreset('main');
    void applyWindowPreset('login');
    await applyWindowPreset('main');
    expect(calls).toEqual([...MAIN, ...LOGIN, ...MAIN]);
  });

  it('a failing step ends that step silently and the queue goes on', async () => {
    const { calls, window } = recordingWindow('min');
    const { applyWindowPreset, initWindow } = createPresetApplier(true, window);
    await initWindow(false);
    await applyWindowPreset('main');
    expect(calls).toEqual(['resizable false', 'min 340x500', 'show', 'focus', 'resizable true', 'min 860x600']);
  });

  it('outside the desktop host no window is called and the page is framed at each preset instead', async () => {
    const { calls, window } = recordingWindow();
    const frames: string[] = [];
    const { applyWindowPreset, initWindow } = createPresetApplier(false, window, (preset) => {
      frames.push(`${preset.resizable ? 'fill' : 'fixed'} ${preset.width}x${preset.height}`);
    });
    await initWindow(true);
    await applyWindowPreset('main');
    await applyWindowPreset('login');
    expect(calls).toEqual([]);
    expect(frames).toEqual(['fill 1000x700', 'fixed 340x500']);
  });
});
