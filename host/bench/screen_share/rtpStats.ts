// What the engines' WebRTC reports about a share: on the sharing page the outbound video of each
// connection that sent frames since the last report, on the watcher the inbound video that
// decoded some; figures are totals since each stream began. Installed into
// a page before its share is negotiated: the connections are found as they set a description.

export const RTP_PROBE = `(() => {
  if (window.__nvPeers) return true;
  const peers = (window.__nvPeers = new Set());
  // Frames counted at the last report, by report id: a report names only the streams that moved since.
  const counted = new Map();
  const moved = (report, frames) => {
    const before = counted.get(report.id) || 0;
    counted.set(report.id, frames);
    return frames > before;
  };
  for (const name of ['setLocalDescription', 'setRemoteDescription']) {
    const plain = RTCPeerConnection.prototype[name];
    RTCPeerConnection.prototype[name] = function (...args) {
      peers.add(this);
      return plain.apply(this, args);
    };
  }
  window.__nvRtp = async () => {
    const lines = [];
    for (const pc of peers) {
      if (pc.connectionState === 'closed') continue;
      const stats = await pc.getStats();
      const codecOf = (report) => (stats.get(report.codecId) || {}).mimeType || '?';
      const per = (total, count) => (count ? ((total * 1000) / count).toFixed(1) : '-');
      const ratioOf = (total, count) => (count ? (total / count).toFixed(1) : '-');
      // Mean and standard deviation in ms of the gaps between decoded frames, from the running sums.
      const spread = (sum, squares, frames) => {
        const gaps = frames - 1;
        if (!(gaps > 0) || sum === undefined) return '-';
        const mean = sum / gaps;
        const deviation = Math.sqrt(Math.max(0, squares / gaps - mean * mean));
        return (mean * 1000).toFixed(1) + ' ms ± ' + (deviation * 1000).toFixed(1);
      };
      for (const sender of pc.getSenders()) {
        const track = sender.track;
        if (!track || track.kind !== 'video' || track.readyState !== 'live') continue;
        const { degradationPreference, encodings } = sender.getParameters();
        const encoding = (encodings || [])[0] || {};
        lines.push('sender ' + (track.contentHint || 'no hint') + ', degradation ' + (degradationPreference || 'unset') +
          ', max ' + (encoding.maxBitrate || '-') + ' bps ' + (encoding.maxFramerate || '-') + ' fps, scaled down ' +
          (encoding.scaleResolutionDownBy || '-') + ', priority ' + (encoding.priority || '-') + '/' + (encoding.networkPriority || '-'));
      }
      stats.forEach((report) => {
        if (report.type === 'candidate-pair' && report.nominated && report.availableOutgoingBitrate) {
          lines.push('estimate ' + Math.round(report.availableOutgoingBitrate / 1000) + ' kbps');
        }
        if (report.kind !== 'video') return;
        if (report.type === 'outbound-rtp' && moved(report, report.framesEncoded || 0)) {
          lines.push('sent ' + codecOf(report) + ' ' + (report.encoderImplementation || '?') + ' ' + report.frameWidth + 'x' + report.frameHeight +
            ': ' + report.framesEncoded + ' frames, encode ' + per(report.totalEncodeTime, report.framesEncoded) + ' ms/frame, ' +
            'packet send delay ' + per(report.totalPacketSendDelay, report.packetsSent) + ' ms/packet, ' +
            Math.round(report.bytesSent / report.framesEncoded) + ' B/frame, target ' + Math.round((report.targetBitrate || 0) / 1000) +
            ' kbps, limited by ' + report.qualityLimitationReason + ', ' + ratioOf(report.packetsSent, report.framesEncoded) + ' packets/frame, qp ' +
            ratioOf(report.qpSum, report.framesEncoded) + '/frame, ' + (report.keyFramesEncoded || 0) + ' key frames, ' +
            (report.pliCount || 0) + ' PLI, ' + (report.firCount || 0) + ' FIR, ' + (report.nackCount || 0) + ' NACK, ' +
            (report.retransmittedPacketsSent || 0) + ' resent');
        }
        if (report.type === 'inbound-rtp' && moved(report, report.framesDecoded || 0)) {
          lines.push('received ' + codecOf(report) + ' ' + (report.decoderImplementation || '?') + ' ' + (report.contentType || 'no content type') + ': ' + report.framesDecoded + ' frames, ' +
            'jitter buffer ' + per(report.jitterBufferDelay, report.jitterBufferEmittedCount) + ' ms/frame (target ' +
            per(report.jitterBufferTargetDelay, report.jitterBufferEmittedCount) + ', minimum ' +
            per(report.jitterBufferMinimumDelay, report.jitterBufferEmittedCount) + '), decode ' +
            per(report.totalDecodeTime, report.framesDecoded) + ' ms/frame, ' + (report.framesDropped || 0) + ' dropped, ' +
            'between frames ' + spread(report.totalInterFrameDelay, report.totalSquaredInterFrameDelay, report.framesDecoded) + ', ' +
            Math.round(report.bytesReceived / (report.framesReceived || 1)) + ' B/frame, ' + (report.keyFramesDecoded || 0) + ' key frames, ' +
            (report.packetsLost || 0) + ' packets lost, ' + (report.nackCount || 0) + ' NACK');
        }
      });
    }
    return lines.join('; ');
  };
  return true;
})()`;

/** The probe's report for a page that has it installed. */
export async function rtpReport(evaluate: (expression: string) => Promise<unknown>): Promise<string> {
  return String(await evaluate('window.__nvRtp ? window.__nvRtp() : "no probe"'));
}
