import clsx from 'clsx';
import { CircleAlert } from 'lucide-react';
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { disarmFault, FaultProbe } from './faultInjection';

export interface ErrorBoundaryProps {
  /** Names the region in the log, and for the development profile's fault hook. */
  region: string;
  /** A new value clears a fault: the region now draws something else (another conversation). */
  resetKey?: unknown;
  /** Added to the panel; how a region frames it (a floating window brings its own frame). */
  panelClassName?: string;
  /** Ways out that must stay at hand while the region is down (ending a call, leaving a room). */
  actions?: ReactNode;
  children?: ReactNode;
}

interface ErrorBoundaryState {
  failed: boolean;
  resetKey: unknown;
}

/**
 * Keeps a render fault inside its region: the region shows a small panel whose retry draws it
 * afresh, and the rest of the page goes on working.
 */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  // Compared with the key the fault happened under, not with the last drawn props: a fault in
  // the very render that brought a new key must still show.
  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    return Object.is(props.resetKey, state.resetKey) ? null : { failed: false, resetKey: props.resetKey };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    disarmFault(this.props.region);
    console.error(`${this.props.region}: render failed`, error, info.componentStack);
  }

  private readonly retry = () => this.setState({ failed: false });

  override render() {
    const { region, panelClassName, actions, children } = this.props;
    if (!this.state.failed) return <FaultProbe region={region}>{children}</FaultProbe>;
    return (
      <div className={clsx('err-panel', panelClassName)} role="alert" data-region={region}>
        <CircleAlert size={28} className="err-panel-icon" aria-hidden />
        <span className="err-panel-text">出错了</span>
        <div className="err-panel-actions">
          <button type="button" className="btn-plain" onClick={this.retry}>
            重试
          </button>
          {actions}
        </div>
      </div>
    );
  }
}
