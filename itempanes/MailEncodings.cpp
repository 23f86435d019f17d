/*
 * Answers lookups on two constant tables and re-reads text in another charset. Menu rows are
 * fetched by index through one range check, while charset names are found by a binary search that
 * ignores ASCII case. The compiler checks the order of the names with the same comparison the
 * search uses, so a misplaced entry stops the build instead of making names unfindable. The tables
 * are independent: the row for code page 28599 carries "iso-8859-9", but looking up that name
 * gives 1254. ReDecodeText uses neither table; it goes through the system's converter and accepts
 * a result only if it can be turned back into the same bytes.
 */
#include "itempanes/MailEncodings.h"

#include "platform/wintypes/codepage.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// Both pointers must be non-null even in a separator row, because the getters build a std::string
// from them and that is undefined for null.
struct EncodingRow {
    int nCodePage;
    const char* pszName;
    const char* pszCharset;
};

// The position is the row number callers pass in, so inserting a row renumbers those after it: row
// 3 is code page 1256, row 4 a separator. A charset doesn't identify a row, since "iso-2022-jp"
// stands at both 50220 and 50222.
constexpr EncodingRow kEncodings[] = {
    {708, "Arabic ASMO-708", "ASMO-708"},
    {720, "Arabic (DOS)", "DOS-720"},
    {28596, "Arabic (ISO)", "iso-8859-6"},
    {1256, "Arabic (Windows)", "windows-1256"},
    {-1, "", ""},
    {28594, "Baltic (ISO)", "iso-8859-4"},
    {1257, "Baltic (Windows)", "windows-1257"},
    {-1, "", ""},
    {852, "Central European (DOS)", "ibm852"},
    {28592, "Central European (ISO)", "iso-8859-2"},
    {1250, "Central European (Windows)", "windows-1250"},
    {-1, "", ""},
    {936, "Chinese Simplified (GB2312)", "gb2312"},
    {52936, "Chinese Simplified (HZ)", "hz-gb-2312"},
    {-1, "", ""},
    {950, "Chinese Traditional", "big5"},
    {-1, "", ""},
    {866, "Cyrillic (DOS)", "cp866"},
    {28595, "Cyrillic (ISO)", "iso-8859-5"},
    {1251, "Cyrillic (Windows)", "windows-1251"},
    {20866, "Cyrillic (KOI8-R)", "koi8-r"},
    {21866, "Cyrillic (KOI8-U)", "koi8-u"},
    {-1, "", ""},
    {1252, "Western European (ISO)", "iso-8859-1"},
    {-1, "", ""},
    {28597, "Greek (ISO)", "iso-8859-7"},
    {1253, "Greek (Windows)", "Windows-1253"},
    {-1, "", ""},
    {862, "Hebrew (DOS)", "DOS-862"},
    {28598, "Hebrew (ISO)", "iso-8859-8"},
    {1255, "Hebrew (Windows)", "windows-1255"},
    {-1, "", ""},
    {932, "Japanese (Shift-JIS)", "shift_jis"},
    {50220, "Japanese (JIS)", "iso-2022-jp"},
    {50221, "Japanese (JIS-Allow 1-byte Kana)", "csISO2022JP"},
    {50222, "Japanese (JIS-Allow 1-byte Kana - SO/SI)", "iso-2022-jp"},
    {51932, "Japanese (EUC)", "euc-jp"},
    {-1, "", ""},
    {949, "Korean", "ks_c_5601-1987"},
    {50225, "Korean (ISO)", "iso-2022-kr"},
    {-1, "", ""},
    {874, "Thai (Windows)", "iso-8859-11"},
    {-1, "", ""},
    {28599, "Turkish (ISO)", "iso-8859-9"},
    {1254, "Turkish (Windows)", "Windows-1254"},
    {-1, "", ""},
    {1258, "Vietnamese (Windows)", "windows-1258"},
    {-1, "", ""},
    {28593, "Latin 3 (ISO)", "iso-8859-3"},
    {-1, "", ""},
    {65000, "Unicode (UTF-7)", "utf-7"},
    {65001, "Unicode (UTF-8)", "utf-8"},
};
// The header promises 52 rows and the range 0..51; a row added or removed must be matched here and
// there.
static_assert(std::size(kEncodings) == 52);

// The name is the key and must be unique without regard to case. Code pages may repeat: "ascii",
// "latin1" and "iso-8859-1" all give 1252.
struct CharsetPair {
    std::string_view name;
    int nCodePage;
};

// Sorted by the names with ASCII letters folded to lower case, then by
// byte: the order the binary search below compares in.
constexpr CharsetPair kCharsets[] = {
    {"437", 437},
    {"_iso-2022-jp", 50221},
    {"_iso-2022-jp$SIO", 50222},
    {"ANSI_X3.4-1968", 1252},
    {"ANSI_X3.4-1986", 1252},
    {"arabic", 28596},
    {"ascii", 1252},
    {"ASMO-708", 708},
    {"big5", 950},
    {"chinese", 936},
    {"cn-big5", 950},
    {"CN-GB", 936},
    {"CodePage437", 437},
    {"CP1026", 1026},
    {"cp1256", 1256},
    {"cp367", 1252},
    {"cp437", 437},
    {"CP500", 775},
    {"cp819", 1252},
    {"cp852", 852},
    {"cp866", 866},
    {"CP870", 870},
    {"csASCII", 1252},
    {"csbig5", 950},
    {"csEUCKR", 51949},
    {"csEUCPkdFmtJapanese", 51932},
    {"csGB2312", 936},
    {"csGB231280", 936},
    {"csISO", 28591},
    {"csISO2022JP", 50221},
    {"csISO2022KR", 50225},
    {"csISO58GB231280", 936},
    {"csISOLatin2", 28592},
    {"csISOLatin4", 28594},
    {"csISOLatin5", 28595},
    {"csISOLatinArabic", 28596},
    {"csISOLatinCyrillic", 28595},
    {"csISOLatinGreek", 28597},
    {"csISOLatinHebrew", 28598},
    {"csKOI8R", 20866},
    {"csKSC56011987", 949},
    {"csPC8", 437},
    {"csShiftJIS", 932},
    {"csUnicode11UTF7", 65000},
    {"csWindows31J", 932},
    {"cyrillic", 28595},
    {"DOS-720", 720},
    {"DOS-862", 862},
    {"DOS-874", 874},
    {"ebcdic-cp-us", 37},
    {"ECMA-114", 28596},
    {"ECMA-118", 28597},
    {"ELOT_928", 28597},
    {"EUC-CN", 51936},
    {"euc-jp", 51932},
    {"euc-kr", 949},
    {"Extended_UNIX_Code_Packed_Format_for_Japanese", 51932},
    {"gb2312", 936},
    {"GB2312-80", 936},
    {"GB231280", 936},
    {"GB_2312-80", 936},
    {"GBK", 936},
    {"greek", 28597},
    {"greek8", 28597},
    {"hebrew", 28598},
    {"hz-gb-2312", 52936},
    {"IBM367", 1252},
    {"IBM437", 437},
    {"ibm737", 737},
    {"ibm775", 775},
    {"ibm819", 1252},
    {"ibm850", 850},
    {"ibm852", 852},
    {"ibm857", 857},
    {"ibm861", 861},
    {"ibm866", 866},
    {"ibm869", 869},
    {"iso-2022-jp", 50220},
    {"iso-2022-kr", 50225},
    {"iso-8859-1", 1252},
    {"iso-8859-11", 874},
    {"iso-8859-15", 28605},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"ISO-8859-8", 1255},
    {"iso-8859-8-i", 38598},
    {"iso-8859-9", 1254},
    {"iso-ir-100", 1252},
    {"iso-ir-101", 28592},
    {"iso-ir-109", 28593},
    {"iso-ir-110", 28594},
    {"iso-ir-126", 28597},
    {"iso-ir-127", 28596},
    {"iso-ir-138", 28598},
    {"iso-ir-144", 28595},
    {"iso-ir-148", 1254},
    {"iso-ir-149", 949},
    {"iso-ir-58", 936},
    {"iso-ir-6", 1252},
    {"iso-ir-6us", 20127},
    {"ISO646-US", 1252},
    {"iso8859-1", 1252},
    {"iso8859-2", 28592},
    {"ISO_646.irv:1991", 1252},
    {"iso_8859-1", 1252},
    {"ISO_8859-15", 28605},
    {"iso_8859-1:1987", 1252},
    {"iso_8859-2", 28592},
    {"iso_8859-2:1987", 28592},
    {"ISO_8859-3", 28593},
    {"ISO_8859-3:1988", 28593},
    {"ISO_8859-4", 28594},
    {"ISO_8859-4:1988", 28594},
    {"ISO_8859-5", 28595},
    {"ISO_8859-5:1988", 28595},
    {"ISO_8859-6", 28596},
    {"ISO_8859-6:1987", 28596},
    {"ISO_8859-7", 28597},
    {"ISO_8859-7:1987", 28597},
    {"ISO_8859-8", 28598},
    {"ISO_8859-8-I", 1255},
    {"ISO_8859-8:1988", 28598},
    {"ISO_8859-9", 1254},
    {"ISO_8859-9:1989", 1254},
    {"Johab", 1361},
    {"koi", 20866},
    {"koi8", 20866},
    {"koi8-r", 20866},
    {"koi8-ru", 21866},
    {"koi8-u", 21866},
    {"koi8r", 20866},
    {"korean", 949},
    {"ks_c_5601", 949},
    {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949},
    {"ks_c_5601_1987", 949},
    {"KSC5601", 949},
    {"KSC_5601", 949},
    {"l1", 28591},
    {"l2", 28592},
    {"l3", 28593},
    {"l4", 28594},
    {"l5", 28595},
    {"l9", 28605},
    {"latin1", 1252},
    {"latin2", 28592},
    {"latin3", 28593},
    {"latin4", 28594},
    {"latin5", 1254},
    {"latin9", 28605},
    {"logical", 38598},
    {"macintosh", 10000},
    {"ms_Kanji", 932},
    {"shift-jis", 932},
    {"shift_jis", 932},
    {"TIS-620", 874},
    {"unicode", 1200},
    {"unicode-1-1-utf-7", 65000},
    {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001},
    {"unicodeFFFE", 1201},
    {"us", 1252},
    {"us-ascii", 1252},
    {"utf-16", 1200},
    {"utf-7", 65000},
    {"utf-8", 65001},
    {"visual", 1255},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"Windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"windows-874", 874},
    {"x-ansi", 1252},
    {"x-Chinese-CNS", 20000},
    {"x-Chinese-Eten", 20002},
    {"x-cp1250", 1250},
    {"x-cp1251", 1251},
    {"x-EBCDIC-Arabic", 20420},
    {"x-ebcdic-cp-us-euro", 1140},
    {"x-EBCDIC-CyrillicRussian", 20880},
    {"x-EBCDIC-CyrillicSerbianBulgarian", 21025},
    {"x-EBCDIC-DenmarkNorway", 20277},
    {"x-ebcdic-denmarknorway-euro", 1142},
    {"x-EBCDIC-FinlandSweden", 20278},
    {"x-ebcdic-finlandsweden-euro", 1143},
    {"X-EBCDIC-France", 1143},
    {"x-ebcdic-france-euro", 1147},
    {"x-EBCDIC-Germany", 20273},
    {"x-ebcdic-germany-euro", 1141},
    {"x-EBCDIC-Greek", 20423},
    {"x-EBCDIC-GreekModern", 875},
    {"x-EBCDIC-Hebrew", 20424},
    {"x-EBCDIC-Icelandic", 20871},
    {"x-ebcdic-icelandic-euro", 1149},
    {"x-ebcdic-international-euro", 1148},
    {"x-EBCDIC-Italy", 20280},
    {"x-ebcdic-italy-euro", 1144},
    {"x-EBCDIC-JapaneseAndJapaneseLatin", 50939},
    {"x-EBCDIC-JapaneseAndKana", 50930},
    {"x-EBCDIC-JapaneseAndUSCanada", 50931},
    {"x-EBCDIC-JapaneseKatakana", 20290},
    {"x-EBCDIC-KoreanAndKoreanExtended", 50933},
    {"x-EBCDIC-KoreanExtended", 20833},
    {"x-EBCDIC-SimplifiedChinese", 50935},
    {"X-EBCDIC-Spain", 20284},
    {"x-ebcdic-spain-euro", 1145},
    {"x-EBCDIC-Thai", 20838},
    {"x-EBCDIC-TraditionalChinese", 50937},
    {"x-EBCDIC-Turkish", 20905},
    {"x-EBCDIC-UK", 20285},
    {"x-ebcdic-uk-euro", 1146},
    {"x-euc", 51932},
    {"x-euc-cn", 51936},
    {"x-euc-jp", 51932},
    {"x-Europa", 29001},
    {"x-IA5", 20105},
    {"x-IA5-German", 20106},
    {"x-IA5-Norwegian", 20108},
    {"x-IA5-Swedish", 20107},
    {"x-iscii-as", 57006},
    {"x-iscii-be", 57003},
    {"x-iscii-de", 57002},
    {"x-iscii-gu", 57010},
    {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009},
    {"x-iscii-or", 57007},
    {"x-iscii-pa", 57011},
    {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005},
    {"x-mac-arabic", 10004},
    {"x-mac-ce", 10029},
    {"x-mac-chinesesimp", 10008},
    {"x-mac-chinesetrad", 10002},
    {"x-mac-cyrillic", 10007},
    {"x-mac-greek", 10006},
    {"x-mac-hebrew", 10005},
    {"x-mac-icelandic", 10079},
    {"x-mac-japanese", 10001},
    {"x-mac-korean", 10003},
    {"x-mac-turkish", 10081},
    {"x-ms-cp932", 932},
    {"x-sjis", 932},
    {"x-unicode-2-0-utf-7", 65000},
    {"x-unicode-2-0-utf-8", 65001},
    {"x-x-big5", 950},
};
// Notices an entry lost or added by accident, which the order check can't see: a sorted table
// stays sorted when an entry drops out.
static_assert(std::size(kCharsets) == 254);

// Folds by hand rather than with tolower, so the result doesn't depend on the locale and can be
// computed at compile time. The result is unsigned because plain char may be signed, and bytes
// from 0x80 up would then sort before the letters. Folding to lower case also fixes where '_' (95)
// goes: before 'a' (97), which is why "_iso-2022-jp" precedes "ANSI_X3.4-1968" although 'A' itself
// is 65.
constexpr unsigned char FoldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// A name that begins another sorts before it, and digits compare as characters, not as numbers:
// "iso-8859-1", "iso-8859-11", "iso-8859-15", "iso-8859-2".
constexpr bool LessFolded(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldCase(x) < FoldCase(y); });
}

constexpr bool IsSorted()
{
    // Each name must be strictly less than the next, so two spellings that differ only in case,
    // such as "GBK" and "gbk", fail the check as well as a wrong order does.
    for (std::size_t i = 1; i < std::size(kCharsets); ++i)
        if (!LessFolded(kCharsets[i - 1].name, kCharsets[i].name))
            return false;
    return true;
}
static_assert(IsSorted(), "the charset table must be sorted for the binary search");

const EncodingRow* Row(int row)
{
    // The table size is cast to int, not the row to an unsigned type, so the comparison stays
    // signed. The getters turn the null into -1 or an empty string.
    if (row < 0 || row >= static_cast<int>(std::size(kEncodings)))
        return nullptr;
    return &kEncodings[row];
}

}  // namespace

int GetEncodingCount()
{
    // Separators are counted too, so a loop over the rows has to expect code page -1 among them.
    return static_cast<int>(std::size(kEncodings));
}

int GetEncodingCodePage(int row)
{
    const EncodingRow* r = Row(row);
    // A separator gets its -1 from the table and a bad row gets it from here; only a comparison
    // with GetEncodingCount tells the two apart.
    return r ? r->nCodePage : -1;
}

std::string GetEncodingDisplayName(int row)
{
    const EncodingRow* r = Row(row);
    return r ? r->pszName : std::string();
}

std::string GetEncodingCharset(int row)
{
    const EncodingRow* r = Row(row);
    return r ? r->pszCharset : std::string();
}

int FindCodePageByCharset(std::string_view charset)
{
    const auto* end = std::end(kCharsets);
    // Finds the first entry that is not less than the name, with the name folded in the comparison
    // and not copied. "UTF-8" lands on "utf-8" and gives 65001.
    const auto* it = std::lower_bound(std::begin(kCharsets), end, charset,
                                      [](const CharsetPair& p, std::string_view n) { return LessFolded(p.name, n); });
    // The entry found is not less than the name, so if the name is not less than the entry either,
    // the two are equal. "utf-9" lands on "visual", is less than it and gives -1. A name beyond
    // the last entry gives end, which must be tested first because it can't be dereferenced.
    if (it == end || LessFolded(charset, it->name))
        return -1;
    return it->nCodePage;
}

namespace {

bool KeepsAscii(const std::string& charset)
{
    // The sample has the characters markup depends on: angle brackets, quotes, an ampersand, a
    // semicolon, a digit and a line end. UTF-16 fails because it spends two bytes on each of them,
    // and EBCDIC code pages because they give them other byte values. Being a static local, it is
    // built once, even when several threads arrive together.
    static const std::string kMarkup = "<p class=\"a\">&amp; 1;</p>\r\n";
    std::string bytes;
    // An unknown charset name makes the conversion fail, so it is refused here as well.
    return ConvertCharset("UTF-8", charset, kMarkup, bytes) && bytes == kMarkup;
}

}  // namespace

bool ReDecodeText(std::string& text, const std::string& fromCharset, const std::string& toCharset)
{
    // Both charsets are tested, because the tags are written as bytes in the first and read back
    // from those bytes in the second.
    if (!KeepsAscii(fromCharset) || !KeepsAscii(toCharset))
        return false;
    std::string bytes, decoded, again;
    // The steps run from left to right and stop at the first failure. Text read as windows-1252
    // but written in windows-1251 may show "Ïð"; its bytes are CF F0, which decode to "Пр" and
    // encode to CF F0 again, so it is accepted. An "é" from iso-8859-1 is the single byte E9,
    // which is not valid UTF-8, so re-reading it as UTF-8 fails. The last comparison catches bytes
    // that decode without an error but would be written differently, as when a charset has two
    // codes for one character.
    if (!ConvertCharset("UTF-8", fromCharset, text, bytes) || !ConvertCharset(toCharset, "UTF-8", bytes, decoded) ||
        !ConvertCharset("UTF-8", toCharset, decoded, again) || again != bytes)
        return false;
    // The caller's text is written only here, after every step has succeeded, which is what leaves
    // it unchanged on failure.
    text = std::move(decoded);
    return true;
}
