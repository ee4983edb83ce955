import { AppWindow, Monitor } from 'lucide-react';
import { Modal } from '../../kit';
import { THUMBNAIL_FAILED, type ThumbnailMap } from './thumbnailWorkers';
import { useCaptureSources, type CaptureSourceFetchers } from './useCaptureSources';
import type { CaptureSource } from './types';

export interface ScreenSourcePickerProps {
  open: boolean;
  onClose: () => void;
  /** Receives the chosen source's id; the caller closes the picker. */
  onSelect: (sourceId: string) => void;
  /** Where the list and thumbnails come from; the host's capture commands unless given. */
  fetchers?: CaptureSourceFetchers;
}

const GROUPS = [
  { kind: 'monitor', title: '屏幕' },
  { kind: 'window', title: '窗口' },
] as const;

function KindIcon({ kind, size }: { kind: CaptureSource['kind']; size: number }) {
  return kind === 'monitor' ? <Monitor size={size} aria-hidden="true" /> : <AppWindow size={size} aria-hidden="true" />;
}

function SourceCard({ source, thumbnail, onSelect }: { source: CaptureSource; thumbnail: string | undefined; onSelect: (id: string) => void }) {
  const image = thumbnail !== undefined && thumbnail !== THUMBNAIL_FAILED ? thumbnail : null;
  return (
    <button type="button" className="ssp-card" title={source.name} onClick={() => onSelect(source.id)}>
      <span className="ssp-thumb">
        {image ? (
          <img src={image} alt="" draggable={false} />
        ) : (
          <span className="ssp-thumb-placeholder">
            <KindIcon kind={source.kind} size={28} />
          </span>
        )}
      </span>
      <span className="ssp-caption">
        <KindIcon kind={source.kind} size={14} />
        <span className="ssp-name">{source.name}</span>
      </span>
    </button>
  );
}

function SourceGroups({ sources, thumbnails, onSelect }: { sources: CaptureSource[]; thumbnails: ThumbnailMap; onSelect: (id: string) => void }) {
  return (
    <div className="ssp-scroll">
      {GROUPS.map(({ kind, title }) => {
        const members = sources.filter((source) => source.kind === kind);
        if (members.length === 0) return null;
        return (
          <section key={kind} className="ssp-group" aria-label={title}>
            <div className="ssp-group-title">{title}</div>
            <div className="ssp-grid">
              {members.map((source) => (
                <SourceCard key={source.id} source={source} thumbnail={thumbnails[source.id]} onSelect={onSelect} />
              ))}
            </div>
          </section>
        );
      })}
    </div>
  );
}

/** The dialog that lists the screens and windows the host can share. */
export function ScreenSourcePicker({ open, onClose, onSelect, fetchers }: ScreenSourcePickerProps) {
  const { sources, thumbnails } = useCaptureSources(open, fetchers);
  return (
    <Modal open={open} title="共享屏幕" onClose={onClose} cardClassName="ssp-dialog">
      {sources === null ? (
        <div className="ssp-status">正在获取可共享的内容…</div>
      ) : sources.length === 0 ? (
        <div className="ssp-status">没有可共享的屏幕或窗口</div>
      ) : (
        <SourceGroups sources={sources} thumbnails={thumbnails} onSelect={onSelect} />
      )}
    </Modal>
  );
}
