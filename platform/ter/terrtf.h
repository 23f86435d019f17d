// RTF in and out of the editor library's document. The reader takes any
// bytes: RTF written by other programs gives a document that keeps what the
// model does not understand verbatim, so that writing it back loses no text;
// damaged RTF (unbalanced groups, huge numbers, deep nesting, cut-off
// pictures and binary data) gives a best-effort document in time and memory
// bounded by the input's size. Any thread, one document at a time.
#pragma once

#include "platform/ter/terdocument.h"

#include <string>
#include <string_view>

namespace ter {

// True when the bytes begin (after blanks) with "{\rtf", in any letter case.
bool LooksLikeRtf(std::string_view bytes);

// Replaces the document by the RTF's content. Bytes that are not RTF give
// false and leave the document as it was.
bool ReadRtf(std::string_view rtf, CDocument& doc);

// The whole document as RTF.
std::string WriteRtf(const CDocument& doc);

// Replaces the document by plain text (CR, LF or CR LF end paragraphs) in
// the given format.
void ReadPlainText(std::string_view utf8, CDocument& doc);

}  // namespace ter
