export { FavoritesDialog, type FavoritesDialogProps } from './FavoritesDialog';
export { saveToFavorites, type FavoriteNotice } from './saveFavorite';
export { FAVORITES_PAGE_SIZE } from './favoritesRules';
