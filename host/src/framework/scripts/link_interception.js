// Links that leave the application open in the system's default handler: a primary
// click, without Meta or Alt and not already cancelled by the page, on a link that
// targets "_blank" or is clicked with Ctrl or Shift, to an http:, https:, mailto: or
// tel: address. Every other click behaves as in a browser.
(function () {
  'use strict';
  const EXTERNAL_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

  function nearestLink(event) {
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    for (const node of path) {
      if (node instanceof Element && node.tagName === 'A') return node;
    }
    return event.target instanceof Element ? event.target.closest('a') : null;
  }

  function externalAddress(event) {
    if (event.button !== 0 || event.metaKey || event.altKey || event.defaultPrevented) return null;
    const link = nearestLink(event);
    if (!link || !link.href) return null;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return null;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch (_) {
      return null;
    }
    return EXTERNAL_SCHEMES.includes(url.protocol) ? url.href : null;
  }

  window.addEventListener('click', function (event) {
    const address = externalAddress(event);
    if (address === null) return;
    event.preventDefault();
    window.__NUVIK_HOST__.invoke('plugin:opener|open_url', { url: address }).catch(function () {});
  });
})();
