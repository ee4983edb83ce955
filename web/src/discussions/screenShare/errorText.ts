// A failure as one line for the console and for the host's own refusals, which are already
// sentences; what the user reads about an engine error is `plainEngineError`'s.

export { engineErrorDetail as errorText } from '../../kit/engineErrors';
