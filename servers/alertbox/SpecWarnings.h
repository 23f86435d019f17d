// The warnings server: the warnings object (ISpecWarnings) as a class in the
// process-wide component table. quillbox calls this once at its start.
#pragma once

void RegisterAlertBoxClasses();
