// The page side of the host's IPC. Runs at the start of every application document,
// inside a wrapper that also holds the web channel client (QWebChannel), and is called
// with the data the host injects for this window.
(function (injected) {
  'use strict';
  if (window.__NUVIK_HOST__) return;

  const documentToken =
    (window.crypto && typeof window.crypto.randomUUID === 'function')
      ? window.crypto.randomUUID()
      : String(Math.random()).slice(2) + String(Date.now());
  const pending = new Map();
  const callbacks = new Map();
  let nextCallId = 1;
  let nextCallbackId = 1;
  let host = null;
  const outbox = [];
  // Taken before any page script runs, so bodies are read with the engine's own request.
  const BodyRequest = window.XMLHttpRequest;

  function post(message) {
    const text = JSON.stringify(message);
    if (host) host.post(text);
    else outbox.push(text);
  }

  function onPush(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (_) {
      return;
    }
    if (typeof message.callback === 'number') {
      const callback = callbacks.get(message.callback);
      if (callback) callback(message.message);
      return;
    }
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if (!message.ok) call.reject(message.error);
    else if (Array.isArray(message.bodies)) withBodies(message.value, message.bodies).then(call.resolve, call.reject);
    else call.resolve(message.value);
  }

  // The bytes of an answer travel apart from its text: each {"$bytes": token} in the value
  // stands for a body fetched, once, from the application origin, and becomes a Uint8Array.
  function withBodies(value, tokens) {
    const named = new Set(tokens);
    const holder = { value: value };
    const places = [];
    (function collect(node) {
      if (node === null || typeof node !== 'object') return;
      for (const key of Object.keys(node)) {
        const child = node[key];
        if (child !== null && typeof child === 'object' && named.has(child.$bytes)) places.push([node, key, child.$bytes]);
        else collect(child);
      }
    })(holder);
    return Promise.all(places.map(function (place) {
      return bodyOf(place[2]).then(function (bytes) {
        place[0][place[1]] = bytes;
      });
    })).then(function () {
      return holder.value;
    });
  }

  // One body, read once from the application origin (the engine's fetch does not reach the
  // application scheme; its request object does).
  function bodyOf(token) {
    return new Promise(function (resolve, reject) {
      const request = new BodyRequest();
      request.open('GET', 'nuvik://localhost/__nuvik__/bodies/' + token);
      request.responseType = 'arraybuffer';
      request.onload = function () {
        if (request.status === 200) resolve(new Uint8Array(request.response));
        else reject('the bytes of the answer are gone');
      };
      request.onerror = function () {
        reject('the bytes of the answer could not be read');
      };
      request.send();
    });
  }

  new QWebChannel(window.qt.webChannelTransport, function (channel) {
    host = channel.objects.nuvik;
    host.push.connect(onPush);
    for (const text of outbox.splice(0)) host.post(text);
  });

  function bytesOf(args) {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return null;
  }

  function base64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      const id = nextCallId++;
      pending.set(id, { resolve: resolve, reject: reject });
      const bytes = bytesOf(args);
      // The token and the id go first: the host answers a message whose rest it cannot
      // read (nested too deep, a lone surrogate) with the reason.
      try {
        if (bytes) post({ doc: documentToken, id: id, cmd: cmd, bytes: base64(bytes) });
        else post({ doc: documentToken, id: id, cmd: cmd, args: args === undefined ? {} : args });
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }

  function registerCallback(callback) {
    const id = nextCallbackId++;
    callbacks.set(id, callback);
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  const label = injected.windowLabel;
  Object.defineProperty(window, '__NUVIK_HOST__', {
    value: {
      invoke: invoke,
      registerCallback: registerCallback,
      unregisterCallback: unregisterCallback,
      window: Object.freeze({ label: label }),
    },
    configurable: false,
    enumerable: false,
    writable: false,
  });

  // Drag regions: a primary-button press on an element marked data-nuvik-drag-region
  // (but not on a control inside it) moves the window; a double click toggles maximise.
  const CONTROLS = 'button, a, input, textarea, select, [contenteditable], [data-nuvik-no-drag]';
  document.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || event.defaultPrevented || !(event.target instanceof Element)) return;
    const region = event.target.closest('[data-nuvik-drag-region]');
    if (!region) return;
    const control = event.target.closest(CONTROLS);
    if (control && region.contains(control)) return;
    if (event.detail === 2) invoke('plugin:window|internal_toggle_maximize', { label: label }).catch(function () {});
    else invoke('plugin:window|start_dragging', { label: label }).catch(function () {});
  });
})
