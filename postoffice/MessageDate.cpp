/*
 * Turns the text of a date header into seconds since 1970 UTC by plain integer arithmetic, so the
 * time zone of the process plays no part. ParseMessageDate drops the weekday, splits the rest at
 * white space into five fields and reads them one by one, then joins the day count from
 * DaysFromCivil with the clock time and the zone offset. GetMessageDate only fetches the header
 * and hands it on. The tables are constants and no state is kept between calls.
 */
#include "postoffice/MessageDate.h"

#include "platform/mailwire/mailwire.h"

#include <array>
#include <charconv>
#include <cctype>
#include <sstream>
#include <vector>

namespace {

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so neither "ja" nor "january" matches "jan".
    return i == a.size() && !b[i];
}

// As "%d" reads: an optional sign and digits at the start; the rest is left.
std::optional<long long> ReadInt(const std::string& text, size_t& pos)
{
    size_t start = pos;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over here.
    if (start < text.size() && text[start] == '+')
        ++start;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // On failure, overflow included, pos stays where it was.
    if (ec != std::errc())
        return std::nullopt;
    pos = static_cast<size_t>(end - text.data());
    return value;
}

std::optional<long long> WholeInt(const std::string& text)
{
    size_t pos = 0;
    return ReadInt(text, pos);
}

// Days from 1 January 1970 to the civil date (proleptic Gregorian); a day
// past its month's end runs on into the next month.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the year before, which puts the leap day last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 is the count at 1 January 1970, so that date
    // gives 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Zone {
    const char* name;
    int minutes;
};
constexpr std::array<Zone, 11> kZones{{{"UT", 0}, {"GMT", 0}, {"Z", 0}, {"EST", -300}, {"EDT", -240},
                                        {"CST", -360}, {"CDT", -300}, {"MST", -420}, {"MDT", -360},
                                        {"PST", -480}, {"PDT", -420}}};
constexpr std::array<const char*, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};

}  // namespace

std::optional<std::int64_t> ParseMessageDate(const std::string& text)
{
    const size_t comma = text.find(',');
    std::istringstream in(comma == std::string::npos ? text : text.substr(comma + 1));
    std::vector<std::string> fields;
    // Reading stops at the fifth field, so a comment after the zone is ignored.
    for (std::string field; fields.size() < 5 && in >> field;)
        fields.push_back(field);
    if (fields.size() < 5)
        return std::nullopt;
    const auto day = WholeInt(fields[0]);
    auto year = WholeInt(fields[2]);
    if (!day || !year)
        return std::nullopt;
    if (*year >= 70 && *year <= 99)
        *year += 1900;
    else if (*year >= 0 && *year <= 69)
        *year += 2000;
    int month = 0;
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (EqualsNoCase(fields[1], kMonths[i]))
            month = static_cast<int>(i) + 1;
    if (month == 0 || *year < 1970 || *year > 3000 || *day < 1 || *day > 31)
        return std::nullopt;

    long long parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= fields[3].size() || fields[3][pos] != ':')
                break;
            ++pos;
        }
        const auto value = ReadInt(fields[3], pos);
        if (!value)
            break;
        parts[i] = *value;
    }
    // These bounds keep the sum at the end far from overflow.
    if (parts[0] < -1000 || parts[0] > 1000 || parts[1] < -100000 || parts[1] > 100000 || parts[2] < -10000000 ||
        parts[2] > 10000000)
        return std::nullopt;

    long long offset = 0;
    bool named = false;
    for (const Zone& zone : kZones)
        if (EqualsNoCase(fields[4], zone.name)) {
            offset = zone.minutes;
            named = true;
        }
    if (!named) {
        // Division and remainder both keep the sign: "-0530" is read as -530 and gives -5 * 60 -
        // 30 = -330 minutes.
        const long long hhmm = WholeInt(fields[4]).value_or(0);
        if (hhmm > -10000 && hhmm < 10000)
            offset = (hhmm / 100) * 60 + hhmm % 100;
    }
    const long long days = DaysFromCivil(*year, static_cast<unsigned>(month), static_cast<unsigned>(*day));
    // The offset is taken away to reach UTC: 10:00 at +0200 is 08:00.
    return days * 86400 + parts[0] * 3600 + (parts[1] - offset) * 60 + parts[2];
}

std::optional<std::int64_t> GetMessageDate(const CBRnMessage& message)
{
    const std::string value = message.Get("date");
    if (value.empty())
        return std::nullopt;
    return ParseMessageDate(value);
}
