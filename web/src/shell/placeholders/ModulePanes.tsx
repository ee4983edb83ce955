import { NAV_MODULE_BY_KEY, type ModuleKey, type Navigate } from '../modules';

// Stand-ins for the module panes still to be built. Each shows only its module's name, so the
// rail can switch between all four while the real pages land one by one.

function PanePlaceholder({ module }: { module: ModuleKey }) {
  return (
    <div className="module-placeholder" data-placeholder={module}>
      {NAV_MODULE_BY_KEY[module].label}
    </div>
  );
}

export function ContactsPagePlaceholder(_props: { onNavigate: Navigate }) {
  return <PanePlaceholder module="contacts" />;
}

export function MomentsPagePlaceholder(_props: { active: boolean }) {
  return <PanePlaceholder module="moments" />;
}

export function DiscussionModulePlaceholder(_props: { active: boolean }) {
  return <PanePlaceholder module="discussion" />;
}
