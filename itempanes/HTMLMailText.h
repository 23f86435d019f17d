// The text steps an HTML e-mail body goes through before it is shown and
// after it is edited: web references of pictures and style links blocked
// by a prefix and the prefix taken out again, the message's charset
// declared, and attachment file names in quotes pointed at their files.
// Plain text functions; any thread.
#pragma once

#include <string>

namespace htmlmail {

// What blocks a web address: the document cannot resolve it.
constexpr const char* kBlockedPrefix = "ExternalImageBlocked\\";

// Inside every "<img" and "<link" tag (letter case ignored), the prefix
// goes before each "http://" and "https://"; every byte stays.
std::string BlockExternalReferences(const std::string& html);
// Every occurrence of the prefix taken out.
std::string RemoveBlockedPrefix(const std::string& html);

// A charset name that may stand in a declaration: letters, digits and
// "-", "_", ".", ":", "+", at most 40 characters.
bool IsCharsetToken(const std::string& charset);
// Makes the HTML declare the charset (lower-cased): unchanged when it
// declares it already (letter case ignored); another declaration's value
// replaced, with or without double quotes; else a META element before
// "</head>", or a new head at the start. False, and the HTML unchanged,
// when nothing changed or the name is no charset token.
bool DeclareCharset(std::string& html, const std::string& charset);

// Every "name" and 'name' (in double or single quotes) becomes the URL in
// the same quotes, also where two names share a quote; the name without
// quotes stays and the URL is not searched again. The number replaced.
int PointNameAt(std::string& html, const std::string& name, const std::string& url);

// The local file a picture's source names (a file address, decoded), or
// empty: for a blocked web address, any other scheme, a bare name.
std::string PictureSourcePath(const std::string& src);

// A plain text as the HTML that shows it: markup characters escaped, each
// line ending a line break.
std::string PlainTextAsHTML(const std::string& text);

}  // namespace htmlmail
