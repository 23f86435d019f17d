// The program's own folder among the user's documents: where the scope
// tracer's file goes. Any thread.
#pragma once

#include <string>

// The same folder as GetAssertFileDirectory: the settings folder
// ($XDG_CONFIG_HOME/Quillbox/), with its trailing separator. Not created.
std::string GetQBDocumentsDirectory();
