// Internal to corestore: the text helper the note's assembly shares with the
// window layer, behind a header of its own (the window layer's list type
// and the model's cannot meet in one file).
#pragma once

#include <string>

class CMsgData;

namespace notetext {

// Tabs at the start of the text and after every carriage return (with its
// line feed); nothing for a count below 1.
void IndentLines(std::string& text, int count);
// Every lone carriage return gets its line feed.
std::string ReturnsWithLineFeeds(const std::string& text);
// The text indented by the level, behind "\r\n" when the plain body
// already holds text.
void AppendIndented(CMsgData& body, std::string text, int nLevel);
// Without one final line feed, then without one final carriage return.
std::string WithoutOneLineEnd(std::string text);

}  // namespace notetext
