// The page's modules by name, and how a module asks the shell to show another one.

export type ModuleKey = 'messenger' | 'contacts' | 'moments' | 'discussion';

export type Navigate = (module: ModuleKey) => void;
