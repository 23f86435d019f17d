// Numbers as text and back: fixed decimals, significant digits, thousands
// commas, byte sizes with K, M, G and T, ordinal suffixes, zero-padded
// fields; reading decimal numbers with the user's decimal separator,
// integers at a cursor, and checks of typed numbers. Digits are always
// written and read in the C locale; the user's locale (UserLocale.h) only
// supplies the decimal separator and digit counts where a function says so.
//
// Nothing raises but std::bad_alloc; the readers give the magic results
// below. The decimal separator setting is process-wide: set it at start,
// read it from any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

enum eREG_OPT_GROUP {
    roNUMBERS = 0,
    roCURRENCY = 1,
};

// StrToDouble's "not a number": the smallest normal double.
constexpr double kStrToDoubleInvalid = 2.2250738585072014e-308;
// ScanIntLong's "no number": the most negative 32-bit value.
constexpr LONG kScanIntLongNone = static_cast<LONG>(0x80000000u);
// ScanInt's "no number".
constexpr DWORD kScanIntNone = 0xFFFFFFFFu;

// --- Decimal separator and locale ------------------------------------------------

// The separator set by SetDecimalSeparator; when none is set, the user's
// locale's when it is a single byte, else ".".
char GetDecimalSeparator();
// Sets the separator (0 returns to the locale's); returns the previous
// setting.
char SetDecimalSeparator(char c);
// The locale's fractional digits of numbers (roNUMBERS) or currency
// (roCURRENCY); 2 when the locale does not give them. Another group is
// asserted and read as currency.
int GetNumOfDigitAfterDec(eREG_OPT_GROUP group);

// --- Writing numbers -------------------------------------------------------------------

// x as [-][whole part].[decimals digits], the fraction truncated, not
// rounded: 1.25 with 1 decimal gives "1.2", -0.5 with 2 gives "-.50", 7 with
// 0 gives "7." and 0 gives "0". The separator is GetDecimalSeparator's.
// More than 4 decimals is asserted. Returns out.
std::string& Double2Str(double x, std::string& out, int decimals);

// x with digits significant digits (1 to 17), in the shorter of fixed and
// exponential notation, as "%.*g" writes it in the C locale. Returns out.
std::string& fltstr(float x, int digits, std::string& out);
std::string& fltstr(double x, int digits, std::string& out);

// n in decimal with "," between groups of three digits. Returns out.
std::string& numstr_formatted(long n, std::string& out);

// Writes "-" for a negative n, then its magnitude in at least width digits
// with leading zeros; returns the position behind them. Writes no zero.
char* numstr(long n, char* out, int width);
// The same in upper-case hexadecimal.
char* numstrx(unsigned long n, char* out, int width);

// A byte count: up to four divisions by 1024 while the value is above 1024;
// with none, the whole number; else the value with one decimal and "K",
// "M", "G" or "T" ("1024", "1.5K", "1048576.0T" for 2^60).
std::string kmgSize(long long bytes);

// The same with at most three divisions ("5120.0G" for 5 x 2^40); a text
// that begins with "0" gets no suffix.
void GetSizeText(std::string& out, double bytes);

// The English ordinal suffix: "st", "nd", "rd" or "th".
const char* NumSuffix(int n);

// The bytes a stored element count takes in an archive: 2 below 0xFFFF,
// else 6.
int GetCountDiskSizeEstimate(unsigned long n);

// The nearest integer with halves upward (2.5 gives 3, -2.5 gives -2). In
// a namespace, for the C library's round rounds halves away from zero.
namespace plaintools {
double round(double x);
// x rounded to n decimals by the same rule, in float arithmetic.
float round(float x, int n);
}  // namespace plaintools

// --- Reading numbers -------------------------------------------------------------------

// The number of a typed text: the decimal separator in use becomes ".",
// white space is trimmed, one "$" or "?" at the start (else at the end) is
// dropped; anything but a number and white space gives kStrToDoubleInvalid.
// decimals receives the number of characters behind the first ".".
double StrToDouble(const std::string& text, int& decimals);

// The text is not null, not empty and only decimal digits.
bool IsNumeric(const char* text);

// Whether a typed number fits: an optional sign first, at most intDigits
// digits, then (only when fracDigits > 0) one "." or decimal separator and
// at most fracDigits digits, and nothing else.
bool IsValidDouble(const char* text, int intDigits, int fracDigits);

// value x 10 + digit over the characters, without any check.
DWORD Str2DWORD(std::string text);

// Reads an integer at the cursor: white space (blank, tab, CR, LF) and one
// sign are skipped; single commas between digits are ignored ("1,234").
// The cursor ends behind the number, or on a comma that ended it. No digit,
// an eleventh digit or a value beyond 32 bits gives kScanIntLongNone.
LONG ScanIntLong(const char*& cursor);

// When the cursor stands on a digit and ScanIntLong reads 0 to 65534 there,
// that value; otherwise kScanIntNone.
DWORD ScanInt(const char*& cursor);

// Reads "hex:hex" and returns the number of all the digits read ("1A2B:3C4D"
// gives 0x1A2B3C4D). Null without a digit at the cursor; null with the
// cursor put back when no ":" follows the first digits.
void* ScanPtr(char*& cursor);

// low <= value <= high.
bool InRange(int value, int low, int high);
