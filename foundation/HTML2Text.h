// HTML2Text: the words of an HTML page's body as one run of plain text, for
// searching and for the plain-text form of an HTML body. libxml2's HTML
// parser reads the page, recovering from bad markup and reporting nothing.
// Any thread.
#pragma once

#include <string>
#include <string_view>

// Appends the trimmed text of every text node from the page's BODY element
// on (the root element when there is none), each followed by one blank; text
// is not cleared first. Script and style contents and comments are not text.
// The HTML is UTF-8, or bytes of the legacy code page when it is not valid
// UTF-8; it ends at a zero byte. A page that gives no document (an empty
// text, one longer than libxml2 takes) appends nothing. Returns whether text
// is not empty afterwards.
bool HTML2Text(std::string_view html, std::string& text);
