// The snippets server: the quick-text pop-up (ISnippetsMgr) as a class in
// the process-wide component table. The host and tests call this once
// before the editor creates the manager by CLSID.
#pragma once

void RegisterSnippetsClasses();
