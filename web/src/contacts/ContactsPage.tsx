export { ContactsPage, type ContactsPageProps } from './page/ContactsPage';
