#include "corestore/kinds/NoteText_p.h"

#include "wintools/TextHelpers.h"

namespace notetext {

void IndentLines(std::string& text, int count)
{
    AddTabsAtTheBeginningOfLines(text, count);
}

}  // namespace notetext
