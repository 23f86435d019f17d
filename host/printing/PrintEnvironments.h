// The host's printer environments in the settings file's section "Print
// Environments" (Count, Current and each environment's keys), as both
// faces read and write them, and the fall-back printer of an environment
// that names none. Main thread only.
#pragma once

#include "components/pagesetter/PrntEnv.h"

#include <string>

namespace qbxprint {

constexpr const char* kEnvironmentsSection = "Print Environments";

// The environments of the settings file; one "Standard" environment when
// it has none. current gets the current one's number.
void LoadEnvironments(const std::string& settingsPath, CEnvironments& environments, unsigned int& current);
// Into the settings file, its other sections kept; false when it could not
// be written.
bool SaveEnvironments(const std::string& settingsPath, const CEnvironments& environments, unsigned int current);
// An environment that names no printer takes the system's default; without
// one, the PDF writer on the locale's paper, so that a file can still be
// written.
void TakeDefaultPrinters(CEnvironments& environments);

}  // namespace qbxprint
