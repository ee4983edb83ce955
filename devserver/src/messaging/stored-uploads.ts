// Uploaded bytes kept in the world, and the media address each is served at.
import type { StoredUpload } from './records.js';
import type { MessagingWorld } from './world.js';

export const MEDIA_PREFIX = '/media/';

/** Stores bytes as an upload of this user; the demo seed uses it for its media too. */
export function storeUpload(world: MessagingWorld, fields: Pick<StoredUpload, 'ownerId' | 'name' | 'mime' | 'data' | 'width' | 'height'>): StoredUpload {
  const id = world.newId('up', true);
  const upload: StoredUpload = {
    id,
    ...fields,
    size: fields.data.length,
    url: `${MEDIA_PREFIX}${id}/${encodeURIComponent(fields.name)}`,
    createdAt: world.now(),
  };
  world.uploads.set(id, upload);
  return upload;
}
