// Keeps the window on the application: a navigation of this document to another origin
// (about:blank included, which never reaches the host's own navigation check) is cancelled
// before it starts, so the document and its channels go on working.
(function (appOrigin) {
  'use strict';
  if (!window.navigation) return;
  window.navigation.addEventListener('navigate', function (event) {
    let target;
    try {
      target = new URL(event.destination.url);
    } catch (_) {
      event.preventDefault();
      return;
    }
    if (target.protocol + '//' + target.host !== appOrigin) event.preventDefault();
  });
})
