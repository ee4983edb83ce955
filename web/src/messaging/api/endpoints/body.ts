// Body members sent only when non-empty are left out otherwise, never sent as null or "".

export function whenNonEmpty<K extends string, V extends string | readonly unknown[]>(
  key: K,
  value: V | null | undefined,
): Partial<Record<K, V>> {
  return value != null && value.length > 0 ? ({ [key]: value } as Partial<Record<K, V>>) : {};
}
