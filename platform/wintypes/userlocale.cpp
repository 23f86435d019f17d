/*
 * Holds the process-wide source of locale facts and builds the system's one from the C library.
 * CSystemUserLocale reads separators, digits and names with nl_langinfo_l, and passes the strftime
 * date and time formats to TranslateDateFormat and TranslateTimeFormat, which reduce them to
 * pictures, an order and clock facts. GetUserLocale returns the installed source, or a system
 * source built on first use. A fact that could not be read stays empty.
 */
#include "platform/wintypes/userlocale.h"

#include <atomic>
#include <langinfo.h>
#include <locale.h>

namespace {

// Null means the system source. The pointer is borrowed: nothing here deletes the object.
std::atomic<IUserLocale*> g_installed{nullptr};

IUserLocale& SystemLocale()
{
    // Built on the first call and kept from then on, so later changes to the environment are not
    // seen.
    static CSystemUserLocale s_system;
    return s_system;
}

}  // namespace

CSystemUserLocale::CSystemUserLocale(const char* name)
{
    // A separate locale object leaves the process's own locale untouched. If it cannot be created,
    // the constructor stops and the date and time facts stay empty too.
    locale_t locale = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, name ? name : "", static_cast<locale_t>(nullptr));
    if (!locale)
        return;
    m_strDecimal = nl_langinfo_l(RADIXCHAR, locale);
    m_strThousand = nl_langinfo_l(THOUSEP, locale);
    // A byte of 127 or more stands for "not given" (the C locale has 0xFF).
    unsigned digits = static_cast<unsigned char>(*nl_langinfo_l(__FRAC_DIGITS, locale));
    if (digits < 127)
        m_nCurrencyDigits = static_cast<int>(digits);
    // The strings belong to the locale object, so they are copied into the members before it is
    // freed.
    freelocale(locale);

    locale_t time = newlocale(LC_TIME_MASK, name ? name : "", static_cast<locale_t>(nullptr));
    if (!time)
        return;
    TranslateDateFormat(nl_langinfo_l(D_FMT, time), m_dateTime);
    TranslateTimeFormat(nl_langinfo_l(T_FMT, time), nl_langinfo_l(T_FMT_AMPM, time), m_dateTime);
    m_strAM = nl_langinfo_l(AM_STR, time);
    m_strPM = nl_langinfo_l(PM_STR, time);
    for (int i = 0; i < 12; ++i) {
        m_strMonths[i] = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), time);
        m_strMonthNames[i] = nl_langinfo_l(static_cast<nl_item>(MON_1 + i), time);
    }
    // ABDAY_1 and DAY_1 are Sunday, so index 0 matches weekday 1 of the getters.
    for (int i = 0; i < 7; ++i) {
        m_strDays[i] = nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), time);
        m_strDayNames[i] = nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), time);
    }
    freelocale(time);
}

namespace {

// %D and %F as their parts, so that the walk below sees only single codes.
std::string ExpandDateCodes(const char* format)
{
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'D') {
            out += "%m/%d/%y";
            ++p;
        } else if (p[0] == '%' && p[1] == 'F') {
            out += "%Y-%m-%d";
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            // The pair is copied whole; otherwise the second '%' of "%%D" would be taken as the
            // start of %D.
            out += "%%";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Literal text of a picture: quoted when it holds a letter, which a
// picture would read as a code.
void AppendLiteral(std::string& picture, const std::string& literal)
{
    bool letters = false;
    // A quote counts as a letter here because it has to be doubled inside quotes: " de " becomes
    // "' de '", while "/" stays bare.
    for (char c : literal)
        letters = letters || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    if (!letters) {
        picture += literal;
        return;
    }
    picture += '\'';
    for (char c : literal) {
        picture += c;
        if (c == '\'')
            picture += '\'';
    }
    picture += '\'';
}

bool IsFormatFlag(char c)
{
    return c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O';
}

}  // namespace

// Walks the format once, collecting literal text until a code with a picture part flushes it.
// "%d.%m.%Y" gives the picture "dd.MM.yyyy", order 1, separator "." and the long picture "dddd, d.
// MMMM yyyy".
void TranslateDateFormat(const char* format, CDateTimeFacts& facts)
{
    if (!format)
        return;
    std::string expanded = ExpandDateCodes(format);
    std::string picture, literal, separator, order;
    for (size_t i = 0; i < expanded.size(); ++i) {
        char c = expanded[i];
        if (c != '%' || i + 1 >= expanded.size()) {
            literal += c;
            continue;
        }
        bool unpadded = false;
        // Only '-' and '_' change the result, by dropping the leading zero; the other flags are
        // skipped so that the code after them is still recognised.
        while (i + 1 < expanded.size() && IsFormatFlag(expanded[i + 1])) {
            unpadded = unpadded || expanded[i + 1] == '-' || expanded[i + 1] == '_';
            ++i;
        }
        if (i + 1 >= expanded.size())
            break;
        char code = expanded[++i];
        const char* part = nullptr;
        char field = 0;
        switch (code) {
        case 'd': part = unpadded ? "d" : "dd"; field = 'd'; break;
        case 'e': part = "d"; field = 'd'; break;
        case 'm': part = unpadded ? "M" : "MM"; field = 'm'; break;
        case 'b':
        case 'h': part = "MMM"; field = 'm'; break;
        case 'B': part = "MMMM"; field = 'm'; break;
        case 'y': part = "yy"; field = 'y'; break;
        case 'Y': part = "yyyy"; field = 'y'; break;
        case 'a': part = "ddd"; break;
        case 'A': part = "dddd"; break;
        case '%': literal += '%'; continue;
        case 't': literal += '\t'; continue;
        case 'n': literal += '\n'; continue;
        default: continue;   // nothing a date picture can show
        }
        // With one field recorded, the pending text is what stands directly before the next one.
        // It must be taken before the flush below clears it.
        if (field && order.size() == 1)
            separator = literal;
        AppendLiteral(picture, literal);
        literal.clear();
        picture += part;
        // Each field is recorded once, at its first appearance, so a length of 3 means that day,
        // month and year are all present.
        if (field && order.find(field) == std::string::npos)
            order += field;
    }
    AppendLiteral(picture, literal);
    // The facts are written only after this test, so an incomplete format leaves them as they
    // were.
    if (order.size() != 3)
        return;
    // The first field alone decides the order.
    int sequence = order[0] == 'm' ? 0 : (order[0] == 'd' ? 1 : 2);
    facts.order = sequence;
    facts.separator = separator;
    facts.shortPicture = picture;
    if (sequence == 0)
        facts.longPicture = "dddd, MMMM d, yyyy";
    else if (sequence == 1)
        facts.longPicture = separator.rfind('.', 0) == 0 ? "dddd, d. MMMM yyyy" : "dddd, d MMMM yyyy";
    else
        facts.longPicture = "dddd, yyyy MMMM d";
}

// Expands the composite codes, then lets the first hour code settle all three facts. "%H:%M:%S"
// gives clock 1, leading zero 1 and separator ":"; a format without an hour code leaves the facts
// untouched.
void TranslateTimeFormat(const char* format, const char* ampmFormat, CDateTimeFacts& facts)
{
    if (!format)
        return;
    std::string expanded;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'r') {
            // The fallback covers locales whose 12-hour format is null or empty.
            expanded += ampmFormat && *ampmFormat ? ampmFormat : "%I:%M:%S %p";
            ++p;
        } else if (p[0] == '%' && p[1] == 'T') {
            expanded += "%H:%M:%S";
            ++p;
        } else if (p[0] == '%' && p[1] == 'R') {
            expanded += "%H:%M";
            ++p;
        } else {
            expanded += *p;
        }
    }
    // Writing the bound as i + 1 avoids the unsigned wrap that size() - 1 would have on an empty
    // format.
    for (size_t i = 0; i + 1 < expanded.size(); ++i) {
        if (expanded[i] != '%')
            continue;
        bool unpadded = false;
        size_t j = i + 1;
        while (j < expanded.size() && IsFormatFlag(expanded[j])) {
            unpadded = unpadded || expanded[j] == '-' || expanded[j] == '_';
            ++j;
        }
        if (j >= expanded.size())
            return;
        char code = expanded[j];
        if (code == '%') {
            // Jumping to the second '%' keeps it from being read as the start of another code.
            i = j;
            continue;
        }
        if (code != 'H' && code != 'k' && code != 'I' && code != 'l') {
            i = j;
            continue;
        }
        facts.clock = code == 'H' || code == 'k' ? 1 : 0;
        facts.leadingZero = (code == 'H' || code == 'I') && !unpadded ? 1 : 0;
        // The separator runs to the next code or to the end of the format; when the hour comes
        // last it is an empty string, not a missing fact.
        size_t end = expanded.find('%', j + 1);
        facts.timeSeparator = expanded.substr(j + 1, end == std::string::npos ? std::string::npos : end - j - 1);
        return;
    }
}

IUserLocale& GetUserLocale()
{
    IUserLocale* installed = g_installed.load();
    return installed ? *installed : SystemLocale();
}

void SetUserLocale(IUserLocale* locale)
{
    g_installed.store(locale);
}
