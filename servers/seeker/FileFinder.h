// The file-search server: the file finder (IFileFinder) as a class in the
// process-wide component table. The host and tests call this once before
// creating the finder by CLSID or ProgID.
#pragma once

void RegisterSeekerClasses();
