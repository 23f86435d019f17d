// Single-byte code pages of the previous platform. The program keeps text as
// UTF-8; stored bytes that are not valid UTF-8 came from the legacy code page
// (a process-wide setting, Windows-1252 unless changed), and texts that
// become cipher keys are converted to it so that passwords of older files
// keep working. Any thread; the setting is read atomically.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

UINT GetLegacyCodePage();
void SetLegacyCodePage(UINT codePage);

// Decodes bytes of a code page (CP_ACP is the legacy one, CP_UTF8 decodes
// UTF-8 with U+FFFD for malformed bytes). Windows-1252 is built in; other code
// pages go through iconv, and a code page it does not know decodes as 1252.
std::string CodePageToUtf8(std::string_view bytes, UINT codePage);
// Encodes UTF-8 into a code page; characters it lacks become '?' (and set
// *lossy when given).
std::string Utf8ToCodePage(std::string_view text, UINT codePage, bool* lossy = nullptr);

// Converts between charsets named as the system's converter (iconv) names
// them ("ISO-8859-2", "KOI8-R", "UTF-8"); false, with out unusable, for a
// name it does not know and at the first unit that does not convert
// exactly.
bool ConvertCharset(const std::string& fromCharset, const std::string& toCharset, std::string_view input,
                    std::string& out);

// Bytes as a stored format holds them: valid UTF-8 stays as it is, anything
// else is decoded from the legacy code page.
std::string StoredBytesToUtf8(std::string_view bytes);
