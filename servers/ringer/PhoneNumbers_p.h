// The dialler's number work, apart from its window: the user's formats in
// their order, recognition of the first number in a text that fits a letter
// format, expansion towards the canonical international form ("+49 (30)
// 1234567") and the tel: address (RFC 3966) that carries a number to the
// desktop's dialler. Text is UTF-8 and handled per character. Any thread;
// an object is used by one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ringer {

struct CPhoneFormat {
    std::string type;
    std::string format;
    bool operator==(const CPhoneFormat& other) const { return type == other.type && format == other.format; }
};

struct CRecognized {
    std::string number;
    CPhoneFormat format;
};

// A letter format begins with its type letter: "B", "D" to "Z" or "a" to
// "z" ("A" and "C" stand for digits).
bool IsLetterFormat(const std::string& format);

class CPhoneFormats {
public:
    void Clear();
    // Letter formats first, each group by descending length of the format;
    // a new one goes in front of those of its length.
    void Add(const std::string& type, const std::string& format);
    const std::vector<CPhoneFormat>& GetFormats() const { return m_formats; }
    // The type letters of the letter formats, in their order.
    std::string GetLetters() const;
    bool IsEmpty() const { return m_formats.empty(); }

    // The first number of the text that fits a letter format, copied by the
    // format (expanded with the codes when asked and both are there); none
    // when nothing fits.
    std::optional<CRecognized> Recognize(const std::string& text, bool expand, const std::string& countryCode,
                                         const std::string& cityCode) const;

private:
    std::vector<CPhoneFormat> m_formats;
    std::u32string m_letters;
    std::size_t m_nLetterFormats = 0;
};

// Puts a number into the form "+C (A) N"; unchanged when a code is empty or
// its parentheses are out of order. A leading trunk prefix "0" gives way to
// the country code.
std::string ExpandNumber(const std::string& number, const std::string& countryCode, const std::string& cityCode);

// The tel: address of a number: a global one ("+" first) as it stands, with
// its blanks and separators as hyphens; a local one in the context of the
// country and city codes. None when no address can carry it: letters or
// other characters a number does not hold, no digit, a local number without
// a country code, or more digits than a number has (15).
std::optional<std::string> TelUri(const std::string& number, const std::string& countryCode,
                                  const std::string& cityCode);

}  // namespace ringer
