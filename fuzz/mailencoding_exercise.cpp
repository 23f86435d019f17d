/*
 * Looks one charset name up as given, upper-cased, lower-cased and with a blank in front, and
 * compares the code pages.
 */
#include "fuzz/mailencoding_exercise.h"

#include "itempanes/MailEncodings.h"

#include <string>

bool ExerciseMailEncoding(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const int codePage = FindCodePageByCharset(name);
    if (codePage != -1 && codePage <= 0)
        return false;
    std::string upper = name, lower = name;
    // Shifts ASCII letters only, so the locale plays no part and other bytes stay unchanged.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (FindCodePageByCharset(upper) != codePage || FindCodePageByCharset(lower) != codePage)
        return false;
    return FindCodePageByCharset(" " + name) == -1;
}
