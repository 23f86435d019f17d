/*
 * Prepares note text for a plain message body: completes line ends, trims one, and appends text
 * indented by level.
 */
#include "corestore/kinds/NoteText_p.h"

#include "corestore/texts/MsgData.h"

#include "wintools/TextHelpers.h"

namespace notetext {

void IndentLines(std::string& text, int count)
{
    AddTabsAtTheBeginningOfLines(text, count);
}

std::string ReturnsWithLineFeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A return at the very end counts as lone too: "a\rb\r" becomes "a\r\nb\r\n", while
        // "a\r\n" stays as it is.
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            out += '\n';
    }
    return out;
}

void AppendIndented(CMsgData& body, std::string text, int nLevel)
{
    IndentLines(text, nLevel);
    // The break goes in after the indenting; put in earlier, the tabs for the text's start would
    // land on the body's last line.
    if (!body.IsEmpty())
        text.insert(0, "\r\n");
    body.AppendText(text);
}

std::string WithoutOneLineEnd(std::string text)
{
    // "a\r\n\r\n" becomes "a\r\n", and "a\n\r" loses just its return.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

}  // namespace notetext
