/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ACCOUNT_BASE_URL?: string;
  readonly VITE_MESSAGING_BASE_URL?: string;
  readonly VITE_STUN_HOST?: string;
  readonly VITE_ALLOW_SETTINGS_OVERRIDE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
