// The update server: the update manager (IUpdateMgr) as a class in the
// process-wide component table. quillbox calls this once at its start.
#pragma once

void RegisterPatchWatchClasses();
