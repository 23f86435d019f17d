// Internal to plaintools and its tests: ReplaceString with the longest
// allowed result as a parameter, so that the limit can be tried on small
// texts.
#pragma once

#include <string>

int ReplaceStringUpTo(std::string& text, const std::string& find, const std::string& replace, int partial,
                      int exactCase, long long maxLength);
