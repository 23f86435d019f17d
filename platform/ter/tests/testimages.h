// Pictures for tests, made and checked with libpng (the reference reader).
#pragma once

#include <string>

namespace testimages {

// A PNG of a single colour.
std::string MakePng(int width, int height, unsigned char red, unsigned char green, unsigned char blue);
// True when libpng reads the whole picture; its size then.
bool ReadPng(const std::string& bytes, int& width, int& height);

// Bytes as lower-case hexadecimal digits (as RTF holds pictures) and as
// base64 (as data: URLs do).
std::string Hex(const std::string& bytes);
std::string Base64(const std::string& bytes);

}  // namespace testimages
