// What the join-group QR code carries.

export const JOIN_GROUP_QR_PREFIX = 'tarvonex:join-group:';

export function joinGroupQrData(joinCode: string): string {
  return JOIN_GROUP_QR_PREFIX + joinCode;
}
