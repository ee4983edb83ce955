// The shape of the store's tables, apart from the state so that rules can name it without the state.

export type Table<T> = Readonly<Record<string, T>>;
