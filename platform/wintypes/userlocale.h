// The user's locale as the program's texts read it: one process-wide source
// of locale facts (separators, digit counts, the date and time layouts).
// The system's source reads the user's locale from the environment
// (LC_ALL, LC_NUMERIC, LC_MONETARY, LC_TIME, LANG) once, whatever locale the process
// itself was switched to; tests install a fixed source. Numbers themselves
// are always written and parsed in the C locale; only the functions that
// say so apply these facts.
//
// Any thread may read. Install a source before other threads start reading;
// it must outlive its use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class IUserLocale {
public:
    virtual ~IUserLocale() = default;
    // Each fact, or nothing when the locale does not give it.
    virtual std::optional<std::string> GetDecimalSeparator() const = 0;
    virtual std::optional<std::string> GetThousandSeparator() const = 0;
    // Fractional digits of numbers and of currency amounts.
    virtual std::optional<int> GetNumberDigits() const = 0;
    virtual std::optional<int> GetCurrencyDigits() const = 0;

    // The date and time layouts, as Windows pictures ("M/d/yyyy", "dddd,
    // MMMM d, yyyy"); the order of the short date (0 month-day-year, 1
    // day-month-year, 2 year-month-day) and the text between its parts.
    virtual std::optional<int> GetDateOrder() const { return std::nullopt; }
    virtual std::optional<std::string> GetDateSeparator() const { return std::nullopt; }
    virtual std::optional<std::string> GetShortDatePicture() const { return std::nullopt; }
    virtual std::optional<std::string> GetLongDatePicture() const { return std::nullopt; }
    // 1 for the 24-hour clock, 0 for the 12-hour one; 1 when the hour keeps
    // a leading zero; the morning and afternoon markers; the text between
    // hours and minutes.
    virtual std::optional<int> GetTimeClock() const { return std::nullopt; }
    virtual std::optional<int> GetTimeLeadingZero() const { return std::nullopt; }
    virtual std::optional<std::string> GetAMIndicator() const { return std::nullopt; }
    virtual std::optional<std::string> GetPMIndicator() const { return std::nullopt; }
    virtual std::optional<std::string> GetTimeSeparator() const { return std::nullopt; }
    // The abbreviated name of a month (1 to 12).
    virtual std::optional<std::string> GetMonthAbbreviation(int month) const
    {
        (void)month;
        return std::nullopt;
    }
    // The full name of a month (1 to 12), and the full and abbreviated names
    // of a weekday (1 Sunday to 7 Saturday).
    virtual std::optional<std::string> GetMonthName(int month) const
    {
        (void)month;
        return std::nullopt;
    }
    virtual std::optional<std::string> GetDayName(int weekday) const
    {
        (void)weekday;
        return std::nullopt;
    }
    virtual std::optional<std::string> GetDayAbbreviation(int weekday) const
    {
        (void)weekday;
        return std::nullopt;
    }
};

// The n-th (from 1) of a table of names; nothing outside it.
template <std::size_t N>
std::optional<std::string> NthName(const std::optional<std::string> (&names)[N], int n)
{
    if (n < 1 || n > static_cast<int>(N))
        return std::nullopt;
    return names[n - 1];
}

// The date and time facts of the C library's formats of a locale.
struct CDateTimeFacts {
    std::optional<int> order;
    std::optional<std::string> separator;
    std::optional<std::string> shortPicture;
    std::optional<std::string> longPicture;
    std::optional<int> clock;
    std::optional<int> leadingZero;
    std::optional<std::string> timeSeparator;
};
// Translates a strftime date format (D_FMT) into a Windows picture: %d to
// dd, %e and %-d to d, %m to MM, %-m to M, %b to MMM, %B to MMMM, %y to yy, %Y to yyyy (%D and
// %F as their parts), other text kept, quoted where it holds letters. The
// order follows the sequence of the parts; the long picture puts the weekday,
// the day, the full month name and the full year in that order. A format
// without day, month and year gives no order and no pictures.
void TranslateDateFormat(const char* format, CDateTimeFacts& facts);
// Reads the clock of a strftime time format (T_FMT; %r is the 12-hour
// form, `ampmFormat`): %H and %k the 24-hour clock, %I and %l the 12-hour
// one, %k and %l without a leading zero; the separator is the text after
// the hour.
void TranslateTimeFormat(const char* format, const char* ampmFormat, CDateTimeFacts& facts);

// The installed source; the system's unless one was set.
IUserLocale& GetUserLocale();
// Installs a source; null restores the system's.
void SetUserLocale(IUserLocale* locale);

// The facts of a locale named as setlocale names it ("" for the user's
// environment), read at construction. A name that is not installed gives
// no facts.
class CSystemUserLocale : public IUserLocale {
public:
    explicit CSystemUserLocale(const char* name = "");
    std::optional<std::string> GetDecimalSeparator() const override { return m_strDecimal; }
    std::optional<std::string> GetThousandSeparator() const override { return m_strThousand; }
    std::optional<int> GetNumberDigits() const override { return std::nullopt; }   // POSIX has none
    std::optional<int> GetCurrencyDigits() const override { return m_nCurrencyDigits; }
    std::optional<int> GetDateOrder() const override { return m_dateTime.order; }
    std::optional<std::string> GetDateSeparator() const override { return m_dateTime.separator; }
    std::optional<std::string> GetShortDatePicture() const override { return m_dateTime.shortPicture; }
    std::optional<std::string> GetLongDatePicture() const override { return m_dateTime.longPicture; }
    std::optional<int> GetTimeClock() const override { return m_dateTime.clock; }
    std::optional<int> GetTimeLeadingZero() const override { return m_dateTime.leadingZero; }
    std::optional<std::string> GetAMIndicator() const override { return m_strAM; }
    std::optional<std::string> GetPMIndicator() const override { return m_strPM; }
    std::optional<std::string> GetTimeSeparator() const override { return m_dateTime.timeSeparator; }
    std::optional<std::string> GetMonthAbbreviation(int month) const override { return NthName(m_strMonths, month); }
    std::optional<std::string> GetMonthName(int month) const override { return NthName(m_strMonthNames, month); }
    std::optional<std::string> GetDayName(int weekday) const override { return NthName(m_strDayNames, weekday); }
    std::optional<std::string> GetDayAbbreviation(int weekday) const override { return NthName(m_strDays, weekday); }

private:
    std::optional<std::string> m_strDecimal;
    std::optional<std::string> m_strThousand;
    std::optional<int> m_nCurrencyDigits;
    CDateTimeFacts m_dateTime;
    std::optional<std::string> m_strAM;
    std::optional<std::string> m_strPM;
    std::optional<std::string> m_strMonths[12];
    std::optional<std::string> m_strMonthNames[12];
    std::optional<std::string> m_strDays[7];
    std::optional<std::string> m_strDayNames[7];
};

// Facts given by hand.
class CFixedUserLocale : public IUserLocale {
public:
    std::optional<std::string> GetDecimalSeparator() const override { return m_strDecimal; }
    std::optional<std::string> GetThousandSeparator() const override { return m_strThousand; }
    std::optional<int> GetNumberDigits() const override { return m_nNumberDigits; }
    std::optional<int> GetCurrencyDigits() const override { return m_nCurrencyDigits; }
    std::optional<int> GetDateOrder() const override { return m_nDateOrder; }
    std::optional<std::string> GetDateSeparator() const override { return m_strDateSeparator; }
    std::optional<std::string> GetShortDatePicture() const override { return m_strShortDate; }
    std::optional<std::string> GetLongDatePicture() const override { return m_strLongDate; }
    std::optional<int> GetTimeClock() const override { return m_nTimeClock; }
    std::optional<int> GetTimeLeadingZero() const override { return m_nTimeLeadingZero; }
    std::optional<std::string> GetAMIndicator() const override { return m_strAM; }
    std::optional<std::string> GetPMIndicator() const override { return m_strPM; }
    std::optional<std::string> GetTimeSeparator() const override { return m_strTimeSeparator; }
    std::optional<std::string> GetMonthAbbreviation(int month) const override { return NthName(m_strMonths, month); }
    std::optional<std::string> GetMonthName(int month) const override { return NthName(m_strMonthNames, month); }
    std::optional<std::string> GetDayName(int weekday) const override { return NthName(m_strDayNames, weekday); }
    std::optional<std::string> GetDayAbbreviation(int weekday) const override { return NthName(m_strDays, weekday); }

    std::optional<std::string> m_strDecimal = ".";
    std::optional<std::string> m_strThousand = ",";
    std::optional<int> m_nNumberDigits = 2;
    std::optional<int> m_nCurrencyDigits = 2;
    // Dates and times as in the United States.
    std::optional<int> m_nDateOrder = 0;
    std::optional<std::string> m_strDateSeparator = "/";
    std::optional<std::string> m_strShortDate = "M/d/yyyy";
    std::optional<std::string> m_strLongDate = "dddd, MMMM d, yyyy";
    std::optional<int> m_nTimeClock = 0;
    std::optional<int> m_nTimeLeadingZero = 0;
    std::optional<std::string> m_strAM = "AM";
    std::optional<std::string> m_strPM = "PM";
    std::optional<std::string> m_strTimeSeparator = ":";
    std::optional<std::string> m_strMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::optional<std::string> m_strMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
    std::optional<std::string> m_strDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::optional<std::string> m_strDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
};

// Installs a fixed source for its lifetime (tests).
class CScopedUserLocale : public CFixedUserLocale {
public:
    CScopedUserLocale() { SetUserLocale(this); }
    ~CScopedUserLocale() override { SetUserLocale(nullptr); }
    CScopedUserLocale(const CScopedUserLocale&) = delete;
    CScopedUserLocale& operator=(const CScopedUserLocale&) = delete;
};
