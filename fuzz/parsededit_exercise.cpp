/*
 * Decodes the input into code points and puts each one to CParsedEdit's ClassOf and Accepts under
 * eight sets of allowed classes, stopping at the first answer that breaks a rule. Nothing is kept
 * between inputs.
 */
#include "fuzz/parsededit_exercise.h"

#include "itempanes/ParsedEdit.h"

#include <vector>

namespace {

std::vector<UINT> Characters(const std::uint8_t* data, std::size_t size)
{
    std::vector<UINT> out;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t c = data[i];
        const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A continuation byte with no lead byte before it stands as a character of its own.
        if (c >= 0x80 && c < 0xC0) {
            out.push_back(c);
            ++i;
            continue;
        }
        // For n = 3 the mask is 0xFF >> 4 = 0x0F, so E2 82 AC goes 2, 0x82, 0x20AC.
        UINT cp = n == 1 ? c : c & (0xFFu >> (n + 1));
        std::size_t k = 1;
        // A sequence cut short keeps the bits gathered so far; k is at least 1, so the outer loop
        // moves on.
        for (; k < n && i + k < size && (data[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (data[i + k] & 0x3Fu);
        out.push_back(cp);
        i += k;
    }
    return out;
}

// The decimal point is the one class made of two bits.
bool IsOneClass(WORD classes)
{
    return classes == CParsedEdit::PES_NUMBERS || classes == CParsedEdit::PES_LETTERS ||
           classes == CParsedEdit::PES_OTHERCHARS || classes == CParsedEdit::PES_SIGNS ||
           classes == (CParsedEdit::PES_NUMBERS | CParsedEdit::PES_FLOATINGPOINT);
}

}  // namespace

bool ExerciseParsedEdit(const std::uint8_t* data, std::size_t size)
{
    const std::vector<UINT> typed = Characters(data, size);
    const WORD sets[] = {0x0000, 0x0001, 0x0002, 0x0004, 0x0009, 0x0019, 0x0006, 0xFFFF};
    for (UINT ch : typed)
        for (WORD allowed : sets) {
            const WORD cls = CParsedEdit::ClassOf(ch, allowed);
            if (cls != CParsedEdit::ClassOf(ch, allowed))
                return false;
            if (ch < 32 ? cls != CParsedEdit::PES_ALL : !IsOneClass(cls))
                return false;
            if (CParsedEdit::Accepts(ch, allowed) != (ch < 32 || (cls & allowed) != 0))
                return false;
            // A decimal point is a digit exactly where digits are allowed.
            if (ch >= 32 && (cls & CParsedEdit::PES_FLOATINGPOINT) && !(allowed & CParsedEdit::PES_NUMBERS))
                return false;
        }
    return true;
}
