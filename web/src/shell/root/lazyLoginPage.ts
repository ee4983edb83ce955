import { lazy } from 'react';

// The first paint is the splash; the login page that follows is a script of its own, with the
// account menu, its dialogs and the animation library of its entry, so the page's first script
// is done sooner. The loader fetches and runs it once, so calling it ahead of use is the prefetch.

export const loadLoginPage = () => import('../../account/login/LoginPage');

export const LoginPage = lazy(() => loadLoginPage().then((module) => ({ default: module.LoginPage })));
