// Mounts the source picker and plays the chosen source's native share in a <video>, for the
// browser checks of the decoding pipeline with a fake host bridge: WebCodecs needs a real engine.

import { useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../styles/index.css';
import { nativeCaptureSupported, openShareOverlay, ScreenSourcePicker, startNativeScreenShare, type NativeShare } from '../../src/discussions/screenShare';

declare global {
  interface Window {
    shareLab: { share: NativeShare | null; openOverlayTwice(): Promise<void> };
  }
}

function Lab() {
  const [open, setOpen] = useState(true);
  const [status, setStatus] = useState('idle');
  const videoRef = useRef<HTMLVideoElement>(null);

  const start = async (sourceId: string) => {
    setOpen(false);
    setStatus('starting');
    try {
      const share = await startNativeScreenShare(sourceId);
      window.shareLab.share = share;
      if (videoRef.current) videoRef.current.srcObject = new MediaStream([share.track]);
      setStatus('sharing');
    } catch (error) {
      setStatus(`failed: ${error instanceof Error ? error.message : String(error)}`);
    }
  };

  return (
    <div>
      <output data-testid="supported">{String(nativeCaptureSupported())}</output>
      <output data-testid="status">{status}</output>
      <button type="button" onClick={() => setOpen(true)}>选择来源</button>
      <video ref={videoRef} muted autoPlay playsInline />
      <ScreenSourcePicker open={open} onClose={() => setOpen(false)} onSelect={(id) => void start(id)} />
    </div>
  );
}

export function mountScreenShareLab() {
  window.shareLab = {
    share: null,
    openOverlayTwice: async () => {
      await Promise.all([openShareOverlay(), openShareOverlay()]);
    },
  };
  const container = document.createElement('div');
  document.body.append(container);
  createRoot(container).render(<Lab />);
}
