// The page-wide order of open layers that listen for Escape. Only the newest layer reacts,
// so a confirmation over a dialog closes first and the dialog on the next press.
//
// A layer's place is stamped when it renders open, not when its effect runs: effects run
// children first, so a dialog mounted open together with a confirmation inside it would
// otherwise land above its own confirmation.

export interface DismissLayer {
  readonly order: number;
}

let nextOrder = 0;

export function newDismissLayer(): DismissLayer {
  nextOrder += 1;
  return { order: nextOrder };
}

export function withLayer(stack: readonly DismissLayer[], layer: DismissLayer): readonly DismissLayer[] {
  const rest = withoutLayer(stack, layer);
  const above = rest.findIndex((entry) => entry.order > layer.order);
  return above === -1 ? [...rest, layer] : [...rest.slice(0, above), layer, ...rest.slice(above)];
}

export function withoutLayer(stack: readonly DismissLayer[], layer: DismissLayer): readonly DismissLayer[] {
  return stack.includes(layer) ? stack.filter((entry) => entry !== layer) : stack;
}

export function isTopLayer(stack: readonly DismissLayer[], layer: DismissLayer): boolean {
  return stack.length > 0 && stack[stack.length - 1] === layer;
}

let openLayers: readonly DismissLayer[] = [];

export function pushDismissLayer(layer: DismissLayer): void {
  openLayers = withLayer(openLayers, layer);
}

export function removeDismissLayer(layer: DismissLayer): void {
  openLayers = withoutLayer(openLayers, layer);
}

export function isTopDismissLayer(layer: DismissLayer): boolean {
  return isTopLayer(openLayers, layer);
}
