// The program's name and version as the host and reports show them. Any
// thread.
#pragma once

#include <string>

// "Quillbox 11", the caption of the program's windows and message boxes.
const char* GetProgramCaption();
// The product version, dotted ("11.0.0").
std::string GetProductVersion();
