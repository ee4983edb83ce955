import { NAV_MODULE_BY_KEY, type ModuleKey } from '../modules';

// Stand-in for the discussion module until rooms are built: it shows only the module's name, so
// the rail can switch to it.

function PanePlaceholder({ module }: { module: ModuleKey }) {
  return (
    <div className="module-placeholder" data-placeholder={module}>
      {NAV_MODULE_BY_KEY[module].label}
    </div>
  );
}

export function DiscussionModulePlaceholder(_props: { active: boolean }) {
  return <PanePlaceholder module="discussion" />;
}
