import { Pause, Play } from 'lucide-react';
import clsx from 'clsx';
import { useEffect, useRef, useState } from 'react';
import { formatDuration } from '../../theme/format';
import { playedFraction, releaseCurrentAudio, takeCurrentAudio } from './currentAudio';

export interface VoicePlayerProps {
  url: string;
  durationSec: number;
  /** "self" inside my own bubble, "fav-voice" in lists. */
  className?: string;
}

export function VoicePlayer({ url, durationSec, className }: VoicePlayerProps) {
  const audioRef = useRef<HTMLAudioElement | null>(null);
  const storedDuration = useRef(durationSec);
  storedDuration.current = durationSec;
  const [playing, setPlaying] = useState(false);
  const [progress, setProgress] = useState(0);

  useEffect(
    () => () => {
      const audio = audioRef.current;
      audioRef.current = null;
      setPlaying(false);
      setProgress(0);
      if (!audio) return;
      audio.pause();
      audio.removeAttribute('src');
      audio.load();
      releaseCurrentAudio(audio);
    },
    [url],
  );

  const audioFor = (): HTMLAudioElement => {
    if (audioRef.current) return audioRef.current;
    const audio = new Audio();
    audio.preload = 'auto';
    audio.src = url;
    audio.addEventListener('timeupdate', () =>
      setProgress(playedFraction(audio.currentTime, audio.duration, storedDuration.current)),
    );
    audio.addEventListener('play', () => setPlaying(true));
    audio.addEventListener('pause', () => setPlaying(false));
    audio.addEventListener('ended', () => {
      setPlaying(false);
      setProgress(0);
    });
    audioRef.current = audio;
    return audio;
  };

  const toggle = () => {
    const audio = audioFor();
    if (!audio.paused) {
      audio.pause();
      return;
    }
    takeCurrentAudio(audio);
    setPlaying(true);
    audio.play().catch(() => setPlaying(false));
  };

  return (
    <div className={clsx('voice-player', className)}>
      <button type="button" className="voice-player-btn" title={playing ? '暂停' : '播放'} onClick={toggle}>
        {playing ? <Pause size={14} /> : <Play size={14} />}
      </button>
      <div className="voice-player-track">
        <div className="voice-player-fill" style={{ width: `${progress * 100}%` }} />
      </div>
      <span className="voice-player-dur">{formatDuration(durationSec)}</span>
    </div>
  );
}
