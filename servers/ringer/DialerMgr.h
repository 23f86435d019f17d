// The dialler server: the dialler (IDialerMgr) as a class in the
// process-wide component table. quillbox calls this once at its start.
#pragma once

void RegisterRingerClasses();
