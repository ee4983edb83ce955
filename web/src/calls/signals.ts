// Reading a peer's call signal: whatever arrives is checked before it reaches the connection.

export interface SessionDescription {
  type: 'offer' | 'answer';
  sdp: string;
}

function fieldsOf(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function offerOrAnswerOf(data: unknown): SessionDescription | null {
  const sdp = fieldsOf(fieldsOf(data).sdp);
  if ((sdp.type !== 'offer' && sdp.type !== 'answer') || typeof sdp.sdp !== 'string') return null;
  return { type: sdp.type, sdp: sdp.sdp };
}

export function candidateOf(data: unknown): RTCIceCandidateInit | null {
  const raw = fieldsOf(data).candidate;
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return null;
  const fields = raw as Record<string, unknown>;
  if (typeof fields.candidate !== 'string') return null;
  const candidate: RTCIceCandidateInit = { candidate: fields.candidate };
  if (typeof fields.sdpMid === 'string' || fields.sdpMid === null) candidate.sdpMid = fields.sdpMid;
  if (typeof fields.sdpMLineIndex === 'number' || fields.sdpMLineIndex === null) candidate.sdpMLineIndex = fields.sdpMLineIndex;
  if (typeof fields.usernameFragment === 'string' || fields.usernameFragment === null) {
    candidate.usernameFragment = fields.usernameFragment;
  }
  return candidate;
}
