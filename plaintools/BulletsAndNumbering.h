// The text drawn in front of a numbered or bulleted item: its number in
// the parent's numbering style, or the parent's bullet. A bullet is one
// byte of a symbol font, tagged by the attribute word that names the font
// (0x40 "Symbol", 0x80 "WingDings"); the drawing code maps it to a
// character. Plain functions and a constant table; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

// The numbering styles of a parent. A stored style may hold any value of
// its six bits, so the type takes every int.
enum NumberType : int {
    ntNone = 0,
    ntArabic = 1,
    ntUpperLetters = 2,
    ntLowerLetters = 3,
    ntUpperRoman = 4,
    ntLowerRoman = 5,
    ntFirstBullet = 17,   // 17 to 23: entries 0 to 6 of BulletSymbols
    ntLastBullet = 23,
};

// Styles from 16 up are bullets: they number nothing, so a hierarchical
// number never takes a bulleted parent's part.
inline bool IsBulletStyle(int numberType)
{
    return numberType >= 16;
}

struct Bullets {
    DWORD dwAttributes = 0;   // the attribute word of the symbol font
    DWORD dwChar = 0;         // the character code; its low byte is drawn
};

constexpr int kBulletSymbolCount = 7;
extern const Bullets BulletSymbols[kBulletSymbolCount];

// Writes at the cursor: the prefix (unless 0), the number in the style (or
// the bullet, whose attribute goes into attribute), the suffix (unless 0)
// and a terminating zero; the cursor is left on that zero. Numbers that a
// style cannot show give "*" (letters 1 to 260, Roman numerals 1 to 9999).
// A call writes at most 24 bytes. Another style is asserted: false, and
// only the prefix stays written, without a terminator.
bool BuildNumber(char*& cursor, int number, int numberType, char prefix, char suffix, DWORD& attribute);

// Writes the capital Roman numeral of 1 to 9999 and a zero, leaving the
// cursor on the zero, and returns 1; otherwise writes only the zero (the
// cursor stays) and returns 0.
int BuildRomanNumber(char*& cursor, int number);

// Writes one decimal digit (0 to 9) in Roman form with the given letters
// for one, five and ten.
void roman_digit(char one, char five, char ten, int digit, char*& cursor);
