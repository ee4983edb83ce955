export { CallProvider, type CallProviderProps } from './CallProvider';
export { CallContext, useCall, type CallContextValue, type StartCall } from './useCall';
export type { CallPhase } from './callRules';
