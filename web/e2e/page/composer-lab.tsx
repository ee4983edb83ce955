// Mounts the composer alone in a page, for the browser checks of its recorder and video probe.
// Everything it hands out is kept on the window for the test to read.

import { createRoot } from 'react-dom/client';
import { MessageComposer } from '../../src/conversations/composer';

export interface ComposerLabResults {
  voices: { name: string; type: string; size: number; seconds: number }[];
  videos: {
    name: string;
    durationSec: number;
    width: number;
    height: number;
    thumb: { name: string; type: string; size: number; width: number; height: number } | null;
  }[];
  errors: string[];
}

declare global {
  interface Window {
    composerLab: ComposerLabResults;
  }
}

export function mountComposer(): void {
  const results: ComposerLabResults = { voices: [], videos: [], errors: [] };
  window.composerLab = results;
  const host = document.createElement('div');
  document.body.append(host);
  createRoot(host).render(
    <MessageComposer
      convId="lab"
      value=""
      onChange={() => {}}
      onSend={() => {}}
      onSendImage={() => {}}
      onSendFile={() => {}}
      onSendVoice={(file, seconds) =>
        results.voices.push({ name: file.name, type: file.type, size: file.size, seconds })
      }
      onRecordError={(text) => results.errors.push(text)}
      onSendVideo={(file, meta) =>
        results.videos.push({
          name: file.name,
          durationSec: meta.durationSec,
          width: meta.width,
          height: meta.height,
          thumb: meta.thumb && {
            name: meta.thumb.file.name,
            type: meta.thumb.file.type,
            size: meta.thumb.file.size,
            width: meta.thumb.width,
            height: meta.thumb.height,
          },
        })
      }
      onVideoError={(text) => results.errors.push(text)}
    />,
  );
}
