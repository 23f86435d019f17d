/*
 * Turns an item's number or bullet into the short text drawn before it. BuildNumber chooses by
 * style and moves the caller's cursor along; the Roman styles go through BuildRomanNumber, which
 * hands the hundreds, tens and units to roman_digit in turn. None of them knows where the buffer
 * ends, so the caller must supply the room.
 */
#include "plaintools/BulletsAndNumbering.h"

#include "plaintools/StringUtils.h"

#include "platform/logbook/logbook.h"

#include <charconv>
#include <cstring>

const Bullets BulletSymbols[kBulletSymbolCount] = {
    {0x40, 0xB7}, {0x80, 0xA7}, {0x40, 0xA8}, {0x80, 0x71}, {0x80, 0x76}, {0x80, 0xD8}, {0x80, 0xFC},
};

void roman_digit(char one, char five, char ten, int digit, char*& cursor)
{
    if (digit >= 1 && digit <= 3) {
        for (int i = 0; i < digit; ++i)
            *cursor++ = one;
    } else if (digit == 4) {
        *cursor++ = one;
        *cursor++ = five;
    } else if (digit >= 5 && digit <= 8) {
        *cursor++ = five;
        for (int i = 5; i < digit; ++i)
            *cursor++ = one;
    } else if (digit == 9) {
        *cursor++ = one;
        *cursor++ = ten;
    }
}

int BuildRomanNumber(char*& cursor, int number)
{
    if (number < 1 || number > 9999) {
        *cursor = '\0';
        return 0;
    }
    // Thousands just repeat M, so 9888 gives the longest numeral: nine M and DCCCLXXXVIII, 21
    // letters. With prefix, suffix and the zero that makes BuildNumber's 24 bytes.
    for (int i = 0; i < number / 1000; ++i)
        *cursor++ = 'M';
    roman_digit('C', 'D', 'M', number / 100 % 10, cursor);
    roman_digit('X', 'L', 'C', number / 10 % 10, cursor);
    roman_digit('I', 'V', 'X', number % 10, cursor);
    *cursor = '\0';
    return 1;
}

bool BuildNumber(char*& cursor, int number, int numberType, char prefix, char suffix, DWORD& attribute)
{
    if (prefix)
        *cursor++ = prefix;
    switch (numberType) {
    case ntArabic:
        cursor = std::to_chars(cursor, cursor + 12, number).ptr;
        break;
    case ntUpperLetters:
    case ntLowerLetters:
        if (number < 1 || number > 260) {
            *cursor++ = '*';
        } else {
            AlphaFormat(cursor, number, numberType == ntUpperLetters);
            cursor += std::strlen(cursor);
        }
        break;
    case ntUpperRoman:
    case ntLowerRoman: {
        // Marks where the numeral begins, so that lower-casing touches its letters only and leaves
        // the prefix as given.
        char* start = cursor;
        if (!BuildRomanNumber(cursor, number))
            *cursor++ = '*';
        else if (numberType == ntLowerRoman)
            for (char* p = start; p < cursor; ++p)
                *p = static_cast<char>(*p - 'A' + 'a');
        break;
    }
    default:
        if (numberType >= ntFirstBullet && numberType <= ntLastBullet) {
            const Bullets& bullet = BulletSymbols[numberType - ntFirstBullet];
            // Written for bullets only; with the other styles the caller's value stays as it was.
            attribute = bullet.dwAttributes;
            *cursor++ = static_cast<char>(bullet.dwChar & 0xFF);
            break;
        }
        _brassert_("0", __FILE__, __LINE__);
        return false;
    }
    if (suffix)
        *cursor++ = suffix;
    *cursor = '\0';
    return true;
}
