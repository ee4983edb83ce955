import { LoaderCircle } from 'lucide-react';

/** Shown while the sign-in state settles: the login page's frame with one spinner. */
export function SplashScreen() {
  return (
    <div className="login-root">
      <div className="login-titlebar" data-nuvik-drag-region />
      <div className="login-body login-splash">
        <LoaderCircle className="login-spin" size={26} aria-hidden="true" />
      </div>
    </div>
  );
}
