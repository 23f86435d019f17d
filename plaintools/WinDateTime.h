// Dates and times of day as text by the user's locale (UserLocale.h): the
// short and long date layouts, the 12- or 24-hour clock with its markers,
// and dates typed in the short layout read back.
//
// The layouts are process-wide statics that Initialize fills from the locale
// and that GetDate and GetTime refresh at every call; the functions here
// take one lock, so calls from several threads do not tear them, but code
// that reads the statics directly must be on the user-interface thread.
// Long dates name days and months in English whatever the locale; the short
// layout's month names ("MMM") are the locale's abbreviations.
#pragma once

#include "platform/wintypes/date.h"

#include <string>

class WinDateTime {
public:
    // Reads every layout below from the user's locale. Raises CAtlException
    // E_INVALIDARG when the locale lacks a fact (the statics keep what was
    // read before it); a missing short layout or marker keeps the old one.
    static void Initialize();

    // The date in the short layout (style 0) or the long one; the null date
    // stands for today's local date.
    static std::string GetDate(const CDate& date, int style);
    static std::string& GetDate(const CDate& date, std::string& out, int style);
    // The local time of day of t by the locale's clock, with its marker.
    static std::string GetTime(const CTime& t);

    // Reads a date in the short layout at the cursor and moves the cursor
    // behind what it read; the null date when there is none (the cursor
    // then stays where reading stopped). Never raises.
    static CDate ScanDate(const char*& cursor);
    // 1 to 12 when the text begins with a locale month abbreviation (its
    // first three characters, ignoring case), else 0.
    static int GetMonthFromString(const char* text);

    // Steps of Initialize on the lower-case long layout at the cursor.
    static std::string ExtractWeekDay(const char*& cursor);
    static std::string ExtractDayOfMonth(const char*& cursor);
    static std::string ExtractMonth(const char*& cursor);
    static std::string ExtractYear(const char*& cursor);
    static std::string ExtractSeparator(const char*& cursor);

    // When the cursor stands on a morning or afternoon marker ("AM", "pm")
    // after a time of the form digit, colon, two digits (a blank between
    // them allowed), moves the cursor past the marker and returns 1; else 0.
    static int SkipTime(const char*& cursor, const char* textStart);

    WinDateTime& operator=(const WinDateTime&) { return *this; }

    // The locale's layouts; the values before the first Initialize are
    // those of the United States with a two-digit year.
    static std::string descShortDate;   // short layout in lower case ("m/d/yy")
    static std::string sdateFormat;     // "%d", "%02d" or "%s" placeholders and the separator
    static int smdyFormat;              // 0 month-day-year, 1 day-month-year, 2 year-month-day
    static int charMonth;               // the short layout names the month
    static int sShortYear;              // the short layout has a two-digit year
    static std::string ldateFormat;     // CDate::Format codes and number placeholders
    static int lmdyFormat;              // order of the long date
    static int lShortYear;              // the long layout's year has exactly two "y"
    static int incMonth;                // the long layout writes the month as a number
    static int TimeFormat;              // 0 the 12-hour clock, 1 the 24-hour clock
    static int iTLZero;                 // the hour keeps a leading zero
    static std::string sAMIndicator;
    static std::string sPMIndicator;    // empty on the 24-hour clock
    static std::string timeFormat;      // strftime form: "%I" or "%H", separator, "%M"
    static char DateSeparator;          // first byte of each separator
    static char TimeSeparator;
};
