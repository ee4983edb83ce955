import clsx from 'clsx';
import type { CSSProperties, Ref } from 'react';
import { initials } from '../avatar/avatarAddress';
import type { QrLayoutKey } from './qrLayouts';
import { QrCode } from './QrCode';
import { cardPalette, type QrStyle } from './qrStyles';

export interface QrCardProps {
  cardRef: Ref<HTMLDivElement>;
  layout: QrLayoutKey;
  style: QrStyle;
  nickname: string;
  handle: string;
  email: string;
  avatarColor: string;
  photoUrl: string | null;
  qrValue: string;
  qrHint: string;
}

/** The address with a line-break chance before its at sign. */
function breakableEmail(email: string) {
  const at = email.indexOf('@');
  if (at <= 0) return email;
  return (
    <>
      {email.slice(0, at)}
      <wbr />
      {email.slice(at)}
    </>
  );
}

/** The business card as it is shown and saved; every name in it is plain text. */
export function QrCard(props: QrCardProps) {
  const { layout, style } = props;
  const palette = cardPalette(layout, style);
  const colors = {
    '--qrc-card': palette.card,
    '--qrc-band': palette.band,
    '--qrc-name': palette.name,
    '--qrc-sub': palette.sub,
    '--qrc-tip': palette.tip,
  } as CSSProperties;
  return (
    <div
      ref={props.cardRef}
      className={clsx('qrc-card', `is-${layout}`)}
      style={colors}
      data-layout={layout}
      data-style={style.key}
    >
      <div className="qrc-head">
        <span className="qrc-avatar" style={{ background: props.avatarColor }}>
          {props.photoUrl !== null ? <img src={props.photoUrl} alt="" draggable={false} /> : initials(props.nickname)}
        </span>
        <div className="qrc-names">
          <div className="qrc-name-line">
            <span className="qrc-name">{props.nickname}</span>
            {props.handle !== '' && <span className="qrc-handle">{props.handle}</span>}
          </div>
          {props.email !== '' && <div className="qrc-email">{breakableEmail(props.email)}</div>}
        </div>
      </div>
      <div className="qrc-content">
        <QrCode value={props.qrValue} style={style} />
        <p className="qrc-tip">{`扫一扫上面的二维码，或搜索${props.qrHint}添加我为好友`}</p>
      </div>
    </div>
  );
}
