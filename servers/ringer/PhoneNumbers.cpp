/*
 * Finds phone numbers in text through a coarse picture of it. Recognize turns the padded text into
 * a shape with one character for each of the text, writes a marker with the format's index over
 * the matches, then reads the leftmost marker of a letter format back into a copy of the original
 * characters. That copy goes through ExpandNumber when expansion is asked for. TelUri works apart
 * from this, on a finished number, byte by byte. CPhoneFormats sorts its list as formats are
 * added; the order of matching and the meaning of an index both rest on that order.
 */
#include "servers/ringer/PhoneNumbers_p.h"

#include "plaintools/CharClasses.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>

namespace ringer {
namespace {

std::u32string Decode(std::string_view text)
{
    std::u32string wide;
    for (std::size_t pos = 0; pos < text.size();)
        wide += DecodeUtf8(text, pos);
    return wide;
}

std::string Encode(std::u32string_view wide)
{
    std::string text;
    for (char32_t c : wide)
        AppendUtf8(text, c);
    return text;
}

bool IsPrintable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return charclass::IsAlnum(c) && !charclass::IsDigit(c); }

bool IsTypeLetter(char32_t c) { return c == 'B' || (c >= 'D' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One shape character per text character, so an index into the shape is also an index into the
// text. Type letters in use are tested first and stay themselves: with H in use, "H5-x" gives "H0
// A". An "@" of the text becomes a blank, which leaves "@" free for the markers.
std::u32string ShapeText(const std::u32string& text, const std::u32string& letters)
{
    std::u32string shape;
    shape.reserve(text.size());
    for (char32_t c : text) {
        if (letters.find(c) != std::u32string::npos)
            shape += c;
        else if (c == '\t')
            shape += ' ';
        else if (!IsPrintable(c))
            shape += '!';
        else if (IsLetter(c))
            shape += 'A';
        else if (charclass::IsDigit(c))
            shape += '0';
        else
            shape += ' ';
    }
    return shape;
}

// The shape of " format ".
std::u32string ShapeFormat(const std::u32string& format, bool letterFormat)
{
    const std::u32string padded = U" " + format + U" ";
    std::u32string shape;
    for (std::size_t i = 0; i < padded.size(); ++i) {
        const char32_t c = padded[i];
        if (letterFormat && (c == '+' || c == format[0])) {
            shape += c;
        } else if (c == '\t') {
            shape += ' ';
        } else if (!IsPrintable(c)) {
            // Formats hold printable characters: the rest stays as written.
            shape.append(padded, i, std::u32string::npos);
            break;
        } else if (charclass::IsDigit(c) || c == '!' || c == '#' || c == 'A' || c == 'C') {
            // "A" and "C" are letters too, so they have to be caught before the letter branch.
            // "H### ####" ends up as " H000 0000 ".
            shape += '0';
        } else if (IsLetter(c)) {
            shape += 'A';
        } else {
            shape += ' ';
        }
    }
    return shape;
}

// The length of the pattern's match at pos; 0 for none.
std::size_t MatchAt(const std::u32string& shape, std::size_t pos, const std::u32string& pattern)
{
    std::size_t at = pos;
    for (char32_t p : pattern) {
        if (p == '+') {
            // A "+" ends the comparison; what the format holds behind it is not looked at. The
            // match reaches to the last digit before a letter or an unprintable character. With no
            // digit in reach only the part before the "+" counts, as " M" with length 2 in "M and
            // more".
            std::size_t end = at;
            for (std::size_t k = at; k < shape.size() && !IsLetter(shape[k]) && shape[k] != '!'; ++k) {
                if (IsDigit(shape[k]))
                    end = k + 1;
            }
            return end - pos;
        }
        if (at >= shape.size() || shape[at] != p)
            return 0;
        ++at;
    }
    return at - pos;
}

// Writes " @n" over a match, n being the index of the format. The marker's blank replaces the
// match's leading blank, so "@" stands where the type letter was, and Recognize relies on that to
// find the text behind it.
void MarkMatches(std::u32string& shape, const std::u32string& pattern, std::size_t index)
{
    const std::u32string marker = U" @" + Decode(std::to_string(index));
    for (std::size_t pos = 0; pos < shape.size();) {
        const std::size_t length = MatchAt(shape, pos, pattern);
        if (length == 0) {
            ++pos;
            continue;
        }
        // The marker fills the match, however long; one that does not fit
        // would name another format, so such a match stays unmarked.
        if (marker.size() <= length) {
            std::fill(shape.begin() + static_cast<std::ptrdiff_t>(pos),
                      shape.begin() + static_cast<std::ptrdiff_t>(pos + length), U' ');
            std::copy(marker.begin(), marker.end(), shape.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        // Goes on at the last character of the match, not behind it: the blank that closes one
        // number may open the next, as in "H111 2222 H333 4444". The other bound keeps the loop
        // moving.
        pos = std::max(pos + 1, pos + length - 1);
    }
}

// The run of non-letters behind a "+", from its first digit to its last.
std::u32string DigitRun(const std::u32string& text, std::size_t pos)
{
    std::size_t end = pos;
    while (end < text.size() && !IsLetter(text[end]) && IsPrintable(text[end]))
        ++end;
    const std::u32string run = text.substr(pos, end - pos);
    // From " 0171 5551234, " this leaves "0171 5551234": blanks and marks between the digits stay,
    // those at the ends go.
    const std::size_t first = std::find_if(run.begin(), run.end(), IsDigit) - run.begin();
    if (first == run.size())
        return {};
    const std::size_t last = run.size() - (std::find_if(run.rbegin(), run.rend(), IsDigit) - run.rbegin());
    return run.substr(first, last - first);
}

}  // namespace

// Only the first byte is tested. The lead byte of a multi-byte character lies above "z", so a type
// letter is ASCII and Add may widen the byte as it stands.
bool IsLetterFormat(const std::string& format) { return !format.empty() && IsTypeLetter(static_cast<unsigned char>(format[0])); }

void CPhoneFormats::Clear()
{
    m_formats.clear();
    m_letters.clear();
    m_nLetterFormats = 0;
}

void CPhoneFormats::Add(const std::string& type, const std::string& format)
{
    const bool letter = IsLetterFormat(format);
    const std::size_t length = Decode(format).size();
    const auto begin = m_formats.begin() + static_cast<std::ptrdiff_t>(letter ? 0 : m_nLetterFormats);
    const auto end = letter ? m_formats.begin() + static_cast<std::ptrdiff_t>(m_nLetterFormats) : m_formats.end();
    // The first format of the group that is not longer marks the place. With "H(###) ###-####" and
    // "W###-####" present, "M###-####" goes to index 1, in front of the "W" format.
    const auto at = std::find_if(begin, end, [&](const CPhoneFormat& f) { return Decode(f.format).size() <= length; });
    // Taken before the insertion, which invalidates the iterator. The letter goes to the same
    // index, so that m_letters[i] belongs to m_formats[i].
    const std::size_t index = static_cast<std::size_t>(at - m_formats.begin());
    m_formats.insert(at, {type, format});
    if (letter) {
        m_letters.insert(m_letters.begin() + static_cast<std::ptrdiff_t>(index), static_cast<char32_t>(format[0]));
        ++m_nLetterFormats;
    }
}

std::string CPhoneFormats::GetLetters() const { return Encode(m_letters); }

std::optional<CRecognized> CPhoneFormats::Recognize(const std::string& text, bool expand,
                                                    const std::string& countryCode, const std::string& cityCode) const
{
    if (m_letters.empty() || text.empty())
        return std::nullopt;
    std::u32string wide;
    // The blanks at both ends let a number at the very start or end of the text match, since the
    // patterns are padded in the same way.
    for (char32_t c : U" " + Decode(text) + U" ") {
        // A line end is no part of a number on either side of it.
        if (c == '\r' || c == '\n')
            wide += {U' ', c, U' '};
        else
            wide += c;
    }
    std::u32string shape = ShapeText(wide, m_letters);
    // A longer letter format claims its characters before a shorter one can match a part of them.
    // Digit formats come last, and their indices, from m_nLetterFormats on, are passed over below.
    for (std::size_t j = 0; j < m_formats.size(); ++j)
        MarkMatches(shape, ShapeFormat(Decode(m_formats[j].format), j < m_nLetterFormats), j);

    // Runs from left to right, so the place in the text decides which number wins, not the order
    // of the formats.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != '@')
            continue;
        std::size_t end = i + 1;
        std::size_t n = 0;
        // Stays set once the index has left the letter formats, so that a long row of digits
        // cannot wrap n back into range.
        bool big = false;
        for (; end < shape.size() && IsDigit(shape[end]); ++end) {
            n = n * 10 + (shape[end] - '0');
            big = big || n >= m_nLetterFormats;
        }
        if (end == i + 1 || big || n >= m_nLetterFormats)
            continue;
        const std::u32string format = Decode(m_formats[n].format);
        std::u32string output;
        std::size_t at = i + 1;
        // Starts behind the type letter. The format only counts characters here and the text
        // supplies them: "H###-####" on "H555 1234" copies "555 1234".
        for (std::size_t f = 1; f < format.size() && at < wide.size(); ++f) {
            if (format[f] == '+') {
                output += DigitRun(wide, at);
                break;
            }
            output += wide[at++];
        }
        if (output.empty())
            return std::nullopt;
        std::string number = Encode(output);
        if (expand) {
            number = ExpandNumber(number, countryCode, cityCode);
        } else if (number[0] != '+') {
            const std::u32string head = output.substr(0, 4);
            if (head.find(' ') != std::u32string::npos)
                number.insert(0, "+");
        }
        return CRecognized{number, m_formats[n]};
    }
    return std::nullopt;
}

std::string ExpandNumber(const std::string& number, const std::string& countryCode, const std::string& cityCode)
{
    if (countryCode.empty() || cityCode.empty())
        return number;
    std::u32string n = Decode(number);
    std::size_t open = n.find('(');
    std::size_t close = n.find(')');
    if ((close != std::u32string::npos && (open == std::u32string::npos || close < open)) ||
        (open != std::u32string::npos && close == std::u32string::npos))
        return number;

    if (open == std::u32string::npos) {
        // The last blank from the second character on with two behind it.
        std::size_t blank = std::u32string::npos;
        // Starting at size - 3 leaves two characters behind the blank. Index 0 is left out, which
        // keeps blank - 1 valid below.
        for (std::size_t i = n.size() >= 3 ? n.size() - 3 : 0; i >= 1 && i < n.size(); --i) {
            if (n[i] == ' ') {
                blank = i;
                break;
            }
        }
        std::size_t start = 0;
        if (blank != std::u32string::npos) {
            const std::size_t before = n.rfind(' ', blank - 1);
            start = before == std::u32string::npos ? 0 : before + 1;
        }
        if (n.size() >= 4 && blank != std::u32string::npos && blank - start >= 2) {
            // "0 89 1234567" has blank 4 and start 2 and becomes "0 (89) 1234567". The ")" goes in
            // first, because an insertion at start would shift blank.
            n.insert(blank, U")");
            n.insert(start, U"(");
        } else {
            n = U"(" + Decode(cityCode) + U")" + n;
        }
        open = n.find('(');
        close = n.find(')');
    }

    // With nothing behind the ")" the number goes back without a country code; the test also keeps
    // n[close + 1] in range.
    if (close + 1 == n.size())
        return Encode(n);
    // The side behind the ")" comes first: the changes in front of "(" shift the text, and close
    // is not adjusted for them.
    if (n[close + 1] != ' ')
        n.insert(close + 1, U" ");
    while (close + 3 < n.size() && n[close + 2] == ' ')
        n.erase(close + 2, 1);

    if (open == 0 || n[open - 1] != ' ') {
        n.insert(open, U" ");
        ++open;
    }
    while (open >= 2 && n[open - 2] == ' ') {
        n.erase(open - 2, 1);
        --open;
    }
    const std::u32string country = Decode(countryCode);
    // An open of 1 means that only the blank stands in front, so the country code is missing.
    // Anything but a lone "0" there is kept as the country code.
    if (open == 1)
        n.insert(0, country);
    else if (n.compare(0, open - 1, U"0") == 0)
        n.replace(0, 1, country);   // the trunk prefix of a national number

    n.erase(0, n.find_first_not_of(U' ') == std::u32string::npos ? n.size() : n.find_first_not_of(U' '));
    if (n.empty() || n[0] != '+')
        n.insert(0, U"+");
    return Encode(n);
}

std::optional<std::string> TelUri(const std::string& number, const std::string& countryCode,
                                  const std::string& cityCode)
{
    std::string digits;
    std::size_t pos = number.find_first_not_of(' ');
    const bool global = pos != std::string::npos && number[pos] == '+';
    if (global)
        ++pos;
    std::size_t count = 0;
    bool separator = false;
    for (; pos != std::string::npos && pos < number.size(); ++pos) {
        const char c = number[pos];
        if (IsDigit(static_cast<unsigned char>(c))) {
            // A row of separators gives one hyphen, and only once a digit follows: ") " in "(30)
            // 1234567" becomes a single "-".
            if (separator && !digits.empty())
                digits += '-';
            separator = false;
            digits += c;
            ++count;
        } else if (c == ' ' || c == '-' || c == '.' || c == '/' || c == '(' || c == ')') {
            separator = true;
        } else {
            // A second "+" and the bytes of non-ASCII characters end up here as well.
            return std::nullopt;
        }
    }
    if (count == 0)
        return std::nullopt;
    if (global)
        return count <= 15 ? std::optional<std::string>("tel:+" + digits) : std::nullopt;
    const auto allDigits = [](const std::string& code) {
        return std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (countryCode.empty() || !allDigits(countryCode) || !allDigits(cityCode))
        return std::nullopt;
    // A local number is told in the context of the place it is dialled from.
    const std::string context = "+" + countryCode + (cityCode.empty() ? "" : "-" + cityCode);
    // The digits of the context count too: 1234567 with 49 and 30 makes 7 + 2 + 2 = 11.
    if (count + countryCode.size() + cityCode.size() > 15)
        return std::nullopt;
    return "tel:" + digits + ";phone-context=" + context;
}

}  // namespace ringer
