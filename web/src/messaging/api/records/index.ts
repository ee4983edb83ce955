export type * from './users';
export type * from './conversations';
export type * from './contacts';
export type * from './saved';
export type * from './moments';
export type * from './calls';
export type * from './messages';
export { TEMP_SEQ_BASE } from './messages';
