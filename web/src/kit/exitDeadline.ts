/** The longest a closing layer stays on screen when its exit animation never reports back. */
export const EXIT_DEADLINE_MS = 600;
