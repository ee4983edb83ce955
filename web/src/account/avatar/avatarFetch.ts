import { fetch as hostFetch } from '../../host/http';
import { isDesktopHost } from '../../theme/platform';
import { createProfileImageClient, type AccountFetch } from '../profileImage';

// The transport of the avatar file requests (upload, deletion). The sign-on proxy carries
// neither a multipart body nor DELETE, so inside the host they go through the HTTP plugin's
// fetch, which the plugin's address scope allows for the account server; in a plain browser
// they use the page's own fetch.

export function createAvatarFetch(inHost: boolean, pluginFetch: AccountFetch, pageFetch: () => typeof fetch): AccountFetch {
  return inHost ? pluginFetch : (url, init) => pageFetch()(url, init);
}

const avatarFetch = createAvatarFetch(isDesktopHost, hostFetch, () => fetch);

export const { uploadAvatarFile, deleteAvatarFile } = createProfileImageClient(avatarFetch);
