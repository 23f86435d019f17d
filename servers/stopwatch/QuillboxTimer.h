// The stopwatch server: the stopwatch (INonmodalDialog, IQuillboxTimer) as a
// class in the process-wide component table. quillbox calls this once at its
// start.
#pragma once

void RegisterStopwatchClasses();
