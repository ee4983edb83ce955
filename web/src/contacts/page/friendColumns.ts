// Which columns of the friends table are drawn. The table keeps every column and scrolls
// sideways when the page is narrow; while the profile drawer is open it shows the friend's
// details itself, so the table drops the columns that no longer fit instead of being cut off.

export type FriendColumn = 'name' | 'title' | 'department' | 'email';

interface ColumnSize {
  key: FriendColumn;
  header: string;
  /** The grid track: smallest and preferred width. */
  min: number;
  max: number | null;
}

export const FRIEND_COLUMNS: readonly ColumnSize[] = [
  { key: 'name', header: '姓名', min: 200, max: null },
  { key: 'title', header: '职位', min: 110, max: 160 },
  { key: 'department', header: '部门', min: 100, max: 140 },
  { key: 'email', header: '邮箱', min: 120, max: 200 },
];

/** The rows' side padding, which the tracks do not count. */
export const ROW_PADDING = 16;

// Dropped first when room runs out: the e-mail, then the department, then the job title.
const DROP_ORDER: readonly FriendColumn[] = ['email', 'department', 'title'];

/** The columns drawn in a table area this wide (none measured yet: all of them). */
export function shownFriendColumns(areaWidth: number | null, drawerOpen: boolean): FriendColumn[] {
  const shown = new Set<FriendColumn>(FRIEND_COLUMNS.map((column) => column.key));
  if (!drawerOpen || areaWidth === null) return [...shown];
  const needed = () => ROW_PADDING + FRIEND_COLUMNS.filter((column) => shown.has(column.key)).reduce((sum, column) => sum + column.min, 0);
  for (const key of DROP_ORDER) {
    if (needed() <= areaWidth) break;
    shown.delete(key);
  }
  return FRIEND_COLUMNS.filter((column) => shown.has(column.key)).map((column) => column.key);
}

/** The grid tracks of the shown columns, and the table's smallest width with them. */
export function friendGrid(columns: readonly FriendColumn[]): { tracks: string; minWidth: number } {
  const sizes = FRIEND_COLUMNS.filter((column) => columns.includes(column.key));
  return {
    tracks: sizes.map((column) => `minmax(${column.min}px, ${column.max === null ? '1fr' : `${column.max}px`})`).join(' '),
    minWidth: ROW_PADDING + sizes.reduce((sum, column) => sum + column.min, 0),
  };
}
