// Measurements of the first screens' layout, taken inside the page. Each measure is
// self-contained, so the page checks hand it to `page.evaluate` and the host checks send its
// source over DevTools (`inPage`); the rules beside them say what a measurement must show.

export type Box = { x: number; y: number; width: number; height: number };

/** A page expression calling a self-contained measure with a JSON argument. */
export function inPage<A, R>(measure: (argument: A) => R, argument: A): string {
  return `(${measure.toString()})(${JSON.stringify(argument)})`;
}

/** The boxes of the first element each selector matches, null where none does. */
export function boxesOf(selectors: string[]): (Box | null)[] {
  return selectors.map((selector) => {
    const element = document.querySelector(selector);
    if (element === null) return null;
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  });
}

/** The baseline of the first line of each element: the bottom of an empty inline block put
 * at its start sits on it. The probes are taken out again before the check goes on. */
export function baselinesOf(selectors: string[]): number[] {
  const probes = selectors.map((selector) => {
    const element = document.querySelector(selector);
    if (element === null) throw new Error(`nothing matches ${selector}`);
    const probe = document.createElement('span');
    probe.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
    element.prepend(probe);
    return probe;
  });
  const lines = probes.map((probe) => probe.getBoundingClientRect().bottom);
  for (const probe of probes) probe.remove();
  return lines;
}

export const FILE_NAME_PARTS = ['.msg-file-name .msg-file-stem', '.msg-file-name .msg-file-ext'];

/** The pill over the timeline, the timeline and the composer below it. */
export const PILL_PARTS = ['.msg-window .msg-new-pill', '.msg-window .msg-scroll', '.msg-window .msg-input'];

/** The owner's badge, an administrator's row, badge and "…" (shown on hover) in the group settings. */
export function badgePartsOf(ownerId: string, adminId: string) {
  const member = (id: string) => `[role="dialog"][aria-label="群设置"] .msg-group-member[data-member-id="${id}"]`;
  return {
    owner: `${member(ownerId)} .msg-group-owner-badge`,
    adminRow: member(adminId),
    admin: `${member(adminId)} .msg-group-admin-badge`,
    more: `${member(adminId)} [title="成员操作"]`,
  };
}

export interface FriendsTable {
  scrollWidth: number;
  clientWidth: number;
  area: Box;
  heads: Box[];
  cells: Box[];
}

/** The friends table's scroll area, its head cells and the cells of one friend's row. */
export function friendsTableOf(friendId: string): FriendsTable {
  const pane = document.querySelector('.app-pane[data-pane="contacts"]');
  const scroller = pane?.querySelector('.ct-table-scroll');
  if (!pane || !scroller) throw new Error('no friends table');
  const boxOf = (element: Element): Box => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  };
  return {
    scrollWidth: scroller.scrollWidth,
    clientWidth: scroller.clientWidth,
    area: boxOf(scroller),
    heads: [...pane.querySelectorAll('.ct-table-head > *')].map(boxOf),
    cells: [...pane.querySelectorAll(`.ct-friend-row[data-friend-id="${friendId}"] > *`)].map(boxOf),
  };
}

export interface SideEntry {
  text: string | null;
  nameLeft: number;
  /** The icon's left edge within its entry and its width; null for an entry without one. */
  icon: { left: number; width: number } | null;
}

/** Where each entry of the contacts side list starts its text, and the icon before it. */
export function sideEntriesOf(): SideEntry[] {
  const items = [...document.querySelectorAll('.app-pane[data-pane="contacts"] .ct-side .ct-side-item')];
  return items.map((item) => {
    const name = item.querySelector('.ct-side-item-name') as HTMLElement;
    const glyph = item.querySelector('.ct-group-icon');
    const itemLeft = item.getBoundingClientRect().left;
    if (glyph !== null) {
      const box = glyph.getBoundingClientRect();
      return { text: name.textContent, nameLeft: name.getBoundingClientRect().left, icon: { left: box.left - itemLeft, width: box.width } };
    }
    // An icon drawn by the style sheet: a box before the text with a picture in it.
    const drawn = getComputedStyle(item, '::before');
    const pictured = drawn.content !== 'none' && drawn.getPropertyValue('-webkit-mask-image').startsWith('url(');
    return {
      text: name.textContent,
      nameLeft: name.getBoundingClientRect().left,
      icon: pictured ? { left: parseFloat(getComputedStyle(item).paddingLeft), width: parseFloat(drawn.width) } : null,
    };
  });
}

export interface QrCardFit {
  margins: { left: number; right: number; top: number; bottom: number };
  email: { text: string | null; scrollWidth: number; clientWidth: number };
}

/** The QR card's margins to its stage and whether its e-mail line holds the whole address. */
export function qrCardFitOf(): QrCardFit {
  const stage = document.querySelector('.qrc-stage')?.getBoundingClientRect();
  const card = document.querySelector('.qrc-card');
  const email = card?.querySelector('.qrc-email');
  if (!stage || !card || !email) throw new Error('no QR card on its stage');
  const box = card.getBoundingClientRect();
  return {
    margins: {
      left: box.x - stage.x,
      right: stage.x + stage.width - (box.x + box.width),
      top: box.y - stage.y,
      bottom: stage.y + stage.height - (box.y + box.height),
    },
    email: { text: email.textContent, scrollWidth: email.scrollWidth, clientWidth: email.clientWidth },
  };
}

// What each measurement must show, as the faults found (none when it holds).

const apart = (a: number, b: number) => Math.abs(a - b) > 1;

export function fileNameFaults([stem, ext]: number[]): string[] {
  return stem === undefined || ext === undefined || apart(stem, ext) ? [`stem baseline ${stem}, extension baseline ${ext}`] : [];
}

/** 28 px high, centred on the timeline and 16 px of it above the composer's top border. */
export function pillFaults([pill, timeline, composer]: (Box | null)[]): string[] {
  if (!pill || !timeline || !composer) return [`pill ${JSON.stringify(pill)}, timeline ${JSON.stringify(timeline)}, composer ${JSON.stringify(composer)}`];
  const end = pill.y + pill.height;
  return [
    pill.height !== 28 && `the pill is ${pill.height} px high`,
    apart(composer.y - end, 16) && `pill ends at ${end}, composer starts at ${composer.y}`,
    end > timeline.y + timeline.height && `pill ends at ${end}, below the timeline's end ${timeline.y + timeline.height}`,
    apart(pill.x + pill.width / 2, timeline.x + timeline.width / 2) && `the pill is off the timeline's centre`,
  ].filter((fault): fault is string => typeof fault === 'string');
}

/** Both badges end on one line; on hover the "…" takes the room kept for it, after the badge. */
export function badgeFaults([owner, admin]: (Box | null)[], [hoveredAdmin, more]: (Box | null)[]): string[] {
  if (!owner || !admin || !hoveredAdmin || !more) return [`badges ${JSON.stringify([owner, admin])}, on hover ${JSON.stringify([hoveredAdmin, more])}`];
  const [ownerEnd, adminEnd] = [owner.x + owner.width, admin.x + admin.width];
  return [
    apart(ownerEnd, adminEnd) && `owner ends at ${ownerEnd}, admin at ${adminEnd}`,
    apart(hoveredAdmin.x, admin.x) && `on hover the admin badge moves from ${admin.x} to ${hoveredAdmin.x}`,
    more.x < hoveredAdmin.x + hoveredAdmin.width && `the "…" starts at ${more.x}, inside the badge ending at ${hoveredAdmin.x + hoveredAdmin.width}`,
  ].filter((fault): fault is string => typeof fault === 'string');
}

/** No sideways scroll; every column inside the area, its row's cell under its head; the name column 200 px or more. */
export function friendsTableFaults(table: FriendsTable): string[] {
  const faults: string[] = [];
  if (table.scrollWidth > table.clientWidth) faults.push(`the table is wider than its area: ${table.scrollWidth} > ${table.clientWidth}`);
  if (table.cells.length !== table.heads.length) faults.push(`${table.heads.length} head cells, ${table.cells.length} in the row`);
  table.heads.forEach((head, i) => {
    const cell = table.cells[i];
    if (head.x + head.width > table.area.x + table.area.width + 1) faults.push(`column ${i} ends past the table's area`);
    if (cell && (apart(head.x, cell.x) || apart(head.width, cell.width))) faults.push(`column ${i}: head at ${head.x} (${head.width} wide), cell at ${cell.x} (${cell.width} wide)`);
  });
  if ((table.heads[0]?.width ?? 0) < 200) faults.push(`the name column is ${table.heads[0]?.width} px wide`);
  return faults;
}

/** Every entry starts its text where the first does, after a 15 px icon at the same place. */
export function sideEntriesFaults(entries: SideEntry[]): string[] {
  const [first] = entries;
  const texts = entries.map((entry) => entry.text);
  const faults = ['新的好友', '我的好友', '我的群聊'].filter((text) => !texts.includes(text)).map((text) => `no "${text}"`);
  for (const entry of entries) {
    if (apart(entry.nameLeft, first!.nameLeft)) faults.push(`"${entry.text}" starts at ${entry.nameLeft}, the first at ${first!.nameLeft}`);
    if (entry.icon === null) faults.push(`"${entry.text}" has no icon`);
    else if (first!.icon && apart(entry.icon.left, first!.icon.left)) faults.push(`"${entry.text}": icon at ${entry.icon.left}, the first's at ${first!.icon.left}`);
    else if (entry.icon.width !== 15) faults.push(`"${entry.text}": icon ${entry.icon.width} px wide`);
  }
  return faults;
}

/** 16 px or more on every side, as much left as right, the whole e-mail shown. */
export function qrCardFaults(layout: string, fit: QrCardFit, email: string): string[] {
  const { margins } = fit;
  const faults = Object.entries(margins)
    .filter(([, margin]) => margin < 16)
    .map(([side, margin]) => `${layout}: ${side} margin ${margin}`);
  if (apart(margins.left, margins.right)) faults.push(`${layout}: not centred (${margins.left} left, ${margins.right} right)`);
  if (fit.email.text !== email) faults.push(`${layout}: the e-mail reads "${fit.email.text}"`);
  if (fit.email.scrollWidth > fit.email.clientWidth) faults.push(`${layout}: the e-mail is cut off`);
  return faults;
}
