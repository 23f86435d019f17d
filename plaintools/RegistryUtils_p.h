// Implementation only: the whole text of a registry value, however long,
// for the values whose length no buffer may cut ("FilesToDeleteOnStart",
// "DataPath").
#pragma once

#include <string>

// True and text set when the value exists; the text ends at its first zero.
bool ReadWholeTextFromRegistry(const std::string& subKey, const std::string& valueName, std::string& text);
