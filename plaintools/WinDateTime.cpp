#include "plaintools/WinDateTime.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/StringUtils.h"
#include "plaintools/TextChars_p.h"
#include "platform/wintypes/userlocale.h"

#include <mutex>
#include <vector>

std::string WinDateTime::descShortDate = "m/d/yy";
std::string WinDateTime::sdateFormat = "%02d/%02d/%02d";
int WinDateTime::smdyFormat = 0;
int WinDateTime::charMonth = 0;
int WinDateTime::sShortYear = 1;
std::string WinDateTime::ldateFormat = "%A, %b %d, %d";
int WinDateTime::lmdyFormat = 0;
int WinDateTime::lShortYear = 0;
int WinDateTime::incMonth = 0;
int WinDateTime::TimeFormat = 0;
int WinDateTime::iTLZero = 1;
std::string WinDateTime::sAMIndicator = "AM";
std::string WinDateTime::sPMIndicator = "PM";
std::string WinDateTime::timeFormat;
char WinDateTime::DateSeparator = 0;
char WinDateTime::TimeSeparator = 0;

namespace {

// Keeps the statics whole while one call rewrites them.
std::recursive_mutex g_layoutMutex;

// Number placeholders of the long layout: 0x02 stands for the percent sign
// so that CDate::Format leaves them alone.
const char kPlainNumber[] = "\x02" "d";
const char kPaddedNumber[] = "\x02" "02d";

// The locale's texts are limited as the layouts' buffers were.
constexpr size_t kSeparatorChars = 4;
constexpr size_t kShortLayoutChars = 31;
constexpr size_t kLongLayoutChars = 127;
constexpr size_t kMarkerChars = 15;
constexpr size_t kMonthChars = 3;
constexpr size_t kDateTextBytes = 255;
constexpr size_t kTimeTextBytes = 127;

// The first `count` characters of a text, or the bytes up to `bytes`,
// never cutting a character in two.
std::string Truncate(const std::string& text, size_t count, size_t bytes = std::string::npos)
{
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size();) {
        size_t next = pos;
        DecodeUtf8(text, next);
        if (next > bytes)
            break;
        pos = next;
        ++n;
    }
    return text.substr(0, pos);
}

// A locale text inside a layout: each percent sign doubled `times` times, so
// that formatting gives it back as one sign and reads no code into it.
std::string EscapePercent(const std::string& text, int times = 1)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%')
            out.append(static_cast<size_t>((1 << times) - 1), '%');
    }
    return out;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string RequiredText(std::optional<std::string> value, size_t chars)
{
    if (!value)
        AtlThrow(E_INVALIDARG);
    return Truncate(*value, chars);
}

int RequiredNumber(std::optional<int> value)
{
    if (!value)
        AtlThrow(E_INVALIDARG);
    return *value;
}

size_t RunLength(const char* cursor, char c)
{
    size_t n = 0;
    while (cursor[n] == c)
        ++n;
    return n;
}

std::string MonthAbbreviation(int month)
{
    std::optional<std::string> name = GetUserLocale().GetMonthAbbreviation(month);
    return name ? Truncate(*name, kMonthChars) : std::string();
}

// A value for the layouts' printf-style placeholders.
struct Argument {
    bool bText = false;
    int number = 0;
    std::string text;
};

Argument Number(int n)
{
    return Argument{false, n, {}};
}

Argument Text(std::string s)
{
    return Argument{true, 0, std::move(s)};
}

// Fills "%d", "%02d" and "%s" of a layout in turn; "%%" is one percent
// sign, any other text is copied, so no text of the locale is read as an
// instruction.
std::string FillPlaceholders(const std::string& format, const std::vector<Argument>& args)
{
    std::string out;
    size_t next = 0;
    auto put = [&](bool padded) {
        if (next >= args.size())
            return;
        const Argument& a = args[next++];
        if (a.bText) {
            out += a.text;
            return;
        }
        if (padded && a.number >= 0 && a.number < 10)
            out += '0';
        out += std::to_string(a.number);
    };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
        } else if (format.compare(i, 2, "%d") == 0) {
            put(false);
            i += 1;
        } else if (format.compare(i, 4, "%02d") == 0) {
            put(true);
            i += 3;
        } else if (format.compare(i, 2, "%s") == 0) {
            put(false);
            i += 1;
        } else if (format.compare(i, 2, "%%") == 0) {
            out += '%';
            i += 1;
        } else {
            out += '%';
        }
    }
    return Truncate(out, std::string::npos, kDateTextBytes);
}

// Month, day and year in the order of a layout.
std::vector<Argument> InOrder(int order, Argument month, Argument day, Argument year)
{
    if (order == 1)
        return {day, month, year};
    if (order == 2)
        return {year, month, day};
    return {month, day, year};
}

int ShortenYear(int year)
{
    return year > 1999 ? year - 2000 : year - 1900;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits at the cursor; a run too long for a date part saturates.
int ReadNumber(const char*& cursor)
{
    long long value = 0;
    while (IsDigit(*cursor)) {
        if (value < 100000000)   // stays below 2^31
            value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    return static_cast<int>(value);
}

// The month whose locale abbreviation begins the text, with the bytes it
// takes there.
int MatchMonth(const char* text, size_t& bytes)
{
    for (int month = 1; month <= 12; ++month) {
        std::string name = MonthAbbreviation(month);
        if (name.empty())
            continue;
        size_t n = textchars::MatchAt(text, 0, name, false);
        if (n != std::string_view::npos && n > 0) {
            bytes = n;
            return month;
        }
    }
    return 0;
}

}  // namespace

// --- layouts

std::string WinDateTime::ExtractWeekDay(const char*& cursor)
{
    size_t run = RunLength(cursor, 'd');
    cursor += run;
    if (run >= 4)
        return "%A";
    if (run == 3)
        return "%a";
    return {};
}

std::string WinDateTime::ExtractDayOfMonth(const char*& cursor)
{
    size_t run = RunLength(cursor, 'd');
    cursor += run;
    return run >= 2 ? kPaddedNumber : kPlainNumber;
}

std::string WinDateTime::ExtractMonth(const char*& cursor)
{
    size_t run = RunLength(cursor, 'm');
    cursor += run;
    incMonth = run < 3 ? 1 : 0;
    if (run >= 4)
        return "%B";
    if (run == 3)
        return "%b";
    return run == 2 ? kPaddedNumber : kPlainNumber;
}

std::string WinDateTime::ExtractYear(const char*& cursor)
{
    size_t run = RunLength(cursor, 'y');
    cursor += run;
    lShortYear = run == 2 ? 1 : 0;
    return kPlainNumber;
}

std::string WinDateTime::ExtractSeparator(const char*& cursor)
{
    std::string out;
    bool quoted = false;
    if (*cursor == '\'') {
        quoted = true;
        ++cursor;
    }
    for (;;) {
        char c = *cursor;
        if (c == 0 || c == 'd' || c == 'm' || c == 'y')
            break;
        if (c == '\'') {
            if (!quoted)
                _brassert_("ExpectQuote", __FILE__, __LINE__);
            ++cursor;
            if (*cursor == '\'') {
                out += '\'';
                ++cursor;
                continue;
            }
            break;
        }
        out += c;
        ++cursor;
    }
    return out;
}

void WinDateTime::Initialize()
{
    std::lock_guard lock(g_layoutMutex);
    const IUserLocale& locale = GetUserLocale();

    smdyFormat = RequiredNumber(locale.GetDateOrder());
    std::string dateSeparator = RequiredText(locale.GetDateSeparator(), kSeparatorChars);
    if (std::optional<std::string> shortLayout = locale.GetShortDatePicture())
        descShortDate = LowerAscii(Truncate(*shortLayout, kShortLayoutChars));
    std::string longLayout = LowerAscii(RequiredText(locale.GetLongDatePicture(), kLongLayoutChars));

    std::string day = descShortDate.find("dd") != std::string::npos ? "%02d" : "%d";
    std::string month;
    if (descShortDate.find("mmm") != std::string::npos) {
        charMonth = 1;
        month = "%s";
    } else {
        charMonth = 0;
        month = descShortDate.find("mm") != std::string::npos ? "%02d" : "%d";
    }
    sShortYear = descShortDate.find("yyyy") == std::string::npos ? 1 : 0;
    const std::string year = "%02d";
    const std::string sep = EscapePercent(dateSeparator);
    switch (smdyFormat) {
    case 1: sdateFormat = day + sep + month + sep + year; break;
    case 2: sdateFormat = year + sep + month + sep + day; break;
    default:
        if (smdyFormat != 0)
            _brassert_("false", __FILE__, __LINE__);
        sdateFormat = month + sep + day + sep + year;
        break;
    }

    const char* cursor = longLayout.c_str();
    // Separators pass CDate::Format and then the placeholders.
    auto separator = [&cursor]() { return EscapePercent(ExtractSeparator(cursor), 2); };
    std::string format = ExtractWeekDay(cursor);
    if (!format.empty())
        format += separator();
    // Each element moves the cursor, so they are read one after the other.
    std::string (*elements[3])(const char*&);
    if (*cursor == 'y') {
        lmdyFormat = 2;
        elements[0] = ExtractYear, elements[1] = ExtractMonth, elements[2] = ExtractDayOfMonth;
    } else if (*cursor == 'm') {
        lmdyFormat = 0;
        elements[0] = ExtractMonth, elements[1] = ExtractDayOfMonth, elements[2] = ExtractYear;
    } else {
        lmdyFormat = 1;
        elements[0] = ExtractDayOfMonth, elements[1] = ExtractMonth, elements[2] = ExtractYear;
    }
    format += elements[0](cursor);
    format += separator();
    format += elements[1](cursor);
    format += separator();
    format += elements[2](cursor);
    ldateFormat = format;

    TimeFormat = RequiredNumber(locale.GetTimeClock());
    iTLZero = RequiredNumber(locale.GetTimeLeadingZero());
    if (std::optional<std::string> am = locale.GetAMIndicator())
        sAMIndicator = Truncate(*am, kMarkerChars);
    if (TimeFormat == 1)
        sPMIndicator.clear();
    else if (std::optional<std::string> pm = locale.GetPMIndicator())
        sPMIndicator = Truncate(*pm, kMarkerChars);
    std::string timeSeparator = RequiredText(locale.GetTimeSeparator(), kSeparatorChars);
    timeFormat = (TimeFormat == 1 ? "%H" : "%I") + EscapePercent(timeSeparator) + "%M";

    DateSeparator = dateSeparator.empty() ? 0 : dateSeparator[0];
    TimeSeparator = timeSeparator.empty() ? 0 : timeSeparator[0];
}

std::string WinDateTime::GetDate(const CDate& date, int style)
{
    std::lock_guard lock(g_layoutMutex);
    Initialize();
    CDate d = date.IsNull() ? Today() : date;
    std::vector<Argument> args;
    std::string format;
    if (style == 0) {
        format = sdateFormat;
        Argument month = charMonth == 1 ? Text(MonthAbbreviation(d.GetMonth())) : Number(d.GetMonth());
        Argument year = Number(sShortYear == 1 ? ShortenYear(d.GetYear()) : d.GetYear());
        args = InOrder(smdyFormat, month, Number(d.GetDay()), year);
    } else {
        format = d.Format(ldateFormat.c_str(), CDate::Names::English);
        for (char& c : format)
            if (c == '\x02')
                c = '%';
        int order = lmdyFormat;
        Argument day = Number(d.GetDay());
        Argument year = Number(lShortYear == 1 ? ShortenYear(d.GetYear()) : d.GetYear());
        if (incMonth == 1) {
            args = InOrder(order, Number(d.GetMonth()), day, year);
        } else if (order == 2) {
            args = {year, day};
        } else {
            args = {day, Number(d.GetYear())};
        }
    }
    return FillPlaceholders(format, args);
}

std::string& WinDateTime::GetDate(const CDate& date, std::string& out, int style)
{
    out = GetDate(date, style);
    return out;
}

std::string WinDateTime::GetTime(const CTime& t)
{
    std::lock_guard lock(g_layoutMutex);
    Initialize();
    std::string text = Truncate(t.Format(timeFormat.c_str()), std::string::npos, kTimeTextBytes);
    if (TimeFormat == 1)
        text += sPMIndicator;
    else
        text += t.GetHour() >= 12 ? sPMIndicator : sAMIndicator;
    if (iTLZero == 0 && !text.empty() && text[0] == '0')
        text.erase(0, 1);
    return text;
}

// --- reading dates

int WinDateTime::GetMonthFromString(const char* text)
{
    if (!text)
        return 0;
    size_t bytes = 0;
    return MatchMonth(text, bytes);
}

CDate WinDateTime::ScanDate(const char*& cursor)
{
    std::lock_guard lock(g_layoutMutex);
    if (!cursor || !*cursor)
        return CDate();
    const std::string layout = descShortDate;
    const char* p = cursor;
    int day = 0, month = 0, year = 0;
    bool bYear = false;
    auto fail = [&]() {
        cursor = p;
        return CDate();
    };
    size_t at = 0;
    while (at < layout.size()) {
        char element = layout[at];
        if (element == 'd') {
            if (IsDigit(*p))
                day = ReadNumber(p);
            at += RunLength(layout.c_str() + at, 'd');
            if (day < 1 || day > 31)
                return fail();
        } else if (element == 'm') {
            size_t bytes = 0;
            if (int named = MatchMonth(p, bytes)) {
                month = named;
                p += bytes;
            } else if (IsDigit(*p)) {
                month = ReadNumber(p);
            }
            at += RunLength(layout.c_str() + at, 'm');
            if (month < 1 || month > 12)
                return fail();
        } else if (element == 'y') {
            if (!IsDigit(*p))
                return fail();
            year = ReadNumber(p);
            at += RunLength(layout.c_str() + at, 'y');
            if (year > 3000)
                return fail();
            if (year < 100)
                year += year < 50 ? 2000 : 1900;
            bYear = true;
        } else {
            _brassert_("0", __FILE__, __LINE__);
            return fail();
        }
        if (at >= layout.size() || layout[at] == 'd' || layout[at] == 'm' || layout[at] == 'y')
            break;
        // One separator character, compared whole.
        size_t layoutNext = at;
        DecodeUtf8(layout, layoutNext);
        size_t length = layoutNext - at;
        if (std::string_view(p).substr(0, length) != std::string_view(layout).substr(at, length))
            break;
        at = layoutNext;
        p += length;
    }
    if (month == 0 || day == 0)
        return fail();
    if (!bYear) {
        if (*p)
            return fail();
        year = Today().GetYear();
    }
    if (day > CDate::dpm(year, month))
        return fail();
    cursor = p;
    return CDate(year, month, day);
}

int WinDateTime::SkipTime(const char*& cursor, const char* textStart)
{
    if (!cursor || !textStart)
        return 0;
    char c = cursor[0];
    if (c != 'A' && c != 'P' && c != 'a' && c != 'p')
        return 0;
    if (cursor[1] != 'M' && cursor[1] != 'm')
        return 0;
    const char* p = cursor;
    if (p > textStart && p[-1] == ' ')
        --p;
    if (p - textStart < 4)
        return 0;
    if (!IsDigit(p[-4]) || p[-3] != ':' || !IsDigit(p[-2]) || !IsDigit(p[-1]))
        return 0;
    cursor += 2;
    return 1;
}

// --- CDate's text forms

CDate::operator std::string() const
{
    return WinDateTime::GetDate(*this, 0);
}

std::string CDate::AsString(int style) const
{
    return WinDateTime::GetDate(*this, style);
}

int CDate::FindDate(const char* text, CDate from, CDate to)
{
    if (!text)
        return -1;
    const char* cursor = text;
    while (*cursor) {
        SkipToDigit(cursor);
        if (!*cursor)
            break;
        const char* start = cursor;
        CDate date = WinDateTime::ScanDate(cursor);
        if (date.InRange(from, to))
            return static_cast<int>(start - text);
        if (*cursor)
            ++cursor;
    }
    return -1;
}

bool CDate::HasDateRange(const char* text, CDate from, CDate to)
{
    return FindDate(text, from, to) >= 0;
}

int DetermineSortType(const char* text)
{
    if (!text)
        return 2;
    const char* cursor = text;
    SkipInvisible(cursor);
    const char* start = cursor;
    if (!WinDateTime::ScanDate(cursor).IsNull())
        return 1;
    cursor = start;
    return ScanIntLong(cursor) != kScanIntLongNone ? 3 : 2;
}
