// CIniFile: the program's text settings file, held in memory. The host makes
// one, loads it, hands it by reference to every component's settings
// routine and saves it. A routine picks a section with SetSection and calls
// the typed Serialize forms; the same calls read the settings or write
// them, by the direction given at construction, so that one routine serves
// loading and storing. An object is used by one thread at a time and keeps
// no file open between calls.
//
// The file: every section as "\r\n[" name "]\r\n", then its keys as
// key "=" value "\r\n"; sections and keys in bytewise order (unsigned
// bytes, the shorter name first on a tie); nothing else. Values are kept
// as the file has them and converted by every call. Numbers are written
// and read in the C locale whatever the process locale is.
#pragma once

#include "platform/wintypes/devmode.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/date.h"

#include <map>
#include <string>
#include <vector>

class CIniFile {
public:
    using CKeys = std::map<std::string, std::string>;
    using CSections = std::map<std::string, CKeys>;

    // The full file name is the folder of path (its file name is ignored)
    // followed by GetFileName(). Nothing is read yet; no section is current.
    CIniFile(const std::string& path, bool storing);
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // "Quillbox.ini": both faces of the program share one settings file.
    static std::string GetFileName();
    const std::string& GetFullFileName() const { return m_strFullFileName; }
    void SetFullFileName(const std::string& name) { m_strFullFileName = name; }
    // The full file name + ".bak".
    std::string GetBakFileName() const { return m_strFullFileName + ".bak"; }
    bool IsStoring() const { return m_bStoring; }
    // -1 until set; kept for the callers.
    int GetSerializeVersion() const { return m_nSerializeVersion; }
    void SetSerializeVersion(int version) { m_nSerializeVersion = version; }

    // Reads the file (path, which then becomes the full file name, or the
    // full file name) and adds its entries to the map; an entry read again
    // replaces the earlier value. False without an assertion when there is
    // no such file; false with an assertion when there is no name at all,
    // or the file cannot be read or is larger than 16 MiB. The section
    // current afterwards is the last one of the file.
    bool Load(const std::string& path = std::string());

    // Writes the whole map to path, or to the full file name. An existing
    // target is first copied over GetBakFileName() (also when another path
    // is given); when that copy fails nothing is written. The new file is
    // written beside the target and renamed over it, so the old file stays
    // whole until the new one is. When it cannot be written the user is
    // told "Can't save file:\n\n<path>". True when the file was written;
    // false (asserting when there is no name) otherwise, the old file then
    // as it was.
    bool Save(const std::string& path = std::string()) const;

    // Finds or creates the section and makes it current; always true.
    bool SetSection(const std::string& name);
    // Whether the settings hold the section (SetSection makes one).
    bool HasSection(const std::string& name) const { return m_sections.count(name) != 0; }
    // Whether a section is current and holds the key.
    bool IsKeyExists(const char* key) const;

    // The typed forms. Reading: a missing key gives the default. Storing: a
    // value that differs from the default is written; one equal to it is
    // not, and an older entry of the key is removed, so that what a loaded
    // file reads back after storing is what was stored. LOGFONT, DEVMODE
    // and WINDOWPLACEMENT are always written. Every call without a current
    // section asserts and does nothing; a null key does nothing.
    //
    // bool: "1" or "0"; reads true when the value begins with "1".
    void Serialize(const char* key, bool& value, bool def);
    // "%ld"; an unreadable value leaves the variable as it is.
    void Serialize(const char* key, int& value, int def);
    // Through the int form as 32 bits; an unreadable value gives 0.
    void Serialize(const char* key, unsigned int& value, unsigned int def);
    void Serialize(const char* key, long& value, long def);
    void Serialize(const char* key, unsigned long& value, unsigned long def);
    // Zero-extended through the int form; reads the low 16 bits.
    void Serialize(const char* key, unsigned short& value, unsigned short def);
    // The one byte, bracketed. An empty value leaves a char as it is and
    // makes an unsigned char 0.
    void Serialize(const char* key, char& value, char def);
    void Serialize(const char* key, unsigned char& value, unsigned char def);
    // "%f" and "%lf", bracketed; an unreadable value gives the default.
    void Serialize(const char* key, float& value, float def);
    void Serialize(const char* key, double& value, double def);
    // The text, escaped and bracketed. Bytes that are not UTF-8 (files of
    // the earlier program) are read in the legacy code page.
    void Serialize(const char* key, std::string& value, const std::string& def);
    // The 32-bit form in unsigned decimal, bracketed; no digits give the
    // null date.
    void Serialize(const char* key, CDate& value, const CDate& def);
    // Days as "%lf", bracketed; written when the statuses differ, when both
    // are valid and at least half a second apart, or when the status is
    // invalid. Reads with status valid (an unreadable or infinite number:
    // the default's value); a span outside ±3615897 days reads as invalid.
    void Serialize(const char* key, COleDateTime& value, const COleDateTime& def);
    void Serialize(const char* key, COleDateTimeSpan& value, const COleDateTimeSpan& def);
    // The low 32 bits of the seconds in unsigned decimal, bracketed; reads
    // with the high 32 bits zero (no digits give 0).
    void Serialize(const char* key, CTime& value, const CTime& def);
    void Serialize(const char* key, CTimeSpan& value, const CTimeSpan& def);
    // "x,y" and "cx,cy", bracketed; anything but two numbers gives the default.
    void Serialize(const char* key, CPoint& value, const CPoint& def);
    void Serialize(const char* key, CSize& value, const CSize& def);
    // RectConvertString's form, bracketed; unreadable gives the default.
    void Serialize(const char* key, CRect& value, const CRect& def);
    // LogFontConvertString's form, bracketed; a missing or unreadable key
    // gives the default font whole.
    void Serialize(const char* key, LOGFONT& value, const LOGFONT& def);
    // "%u,%u,%u,%u,%ld," then the twelve printer fields from orientation to
    // TrueType option as "%d," and the device name followed by "-",
    // bracketed; storing sets dmSize to 156. Reading skips the first four
    // numbers and takes the device name up to the "-" that ends it (at most
    // 31 bytes). A missing or unreadable key takes the default's 156 bytes.
    // 1 when the value was written or read, 0 when reading found nothing
    // usable and there is no default (the value is then as it was).
    int Serialize(const char* key, DEVMODE& value, const DEVMODE* def = nullptr);
    // Three keys: "mm" + key the minimum and maximum positions as the
    // rectangle (min x, min y, max x, max y), "np" + key the normal
    // position, "sc" + key the show command in unsigned decimal. Reading
    // sets length to 44 and flags to 0; a missing or unreadable key takes
    // its part from the default.
    void Serialize(const char* key, WINDOWPLACEMENT& value, const WINDOWPLACEMENT& def);
    // Every item followed by "~", bracketed; written when the list is not
    // empty. Reading appends every piece that a "~" ends (the list is not
    // cleared first). A null list does nothing.
    void Serialize(const char* key, std::vector<std::string>* list);
    // The text enciphered by EncryptString, bracketed. Storing the empty
    // text removes the key; when the text cannot be enciphered (no cipher
    // component) an older entry stays as it is. A missing key, or one that
    // cannot be deciphered, reads as the empty text.
    void SerializeEncrypted(const char* key, std::string& value);

    // The text (up to its first zero byte) padded with zero bytes to whole
    // 8-byte blocks, enciphered by the component "Brelmont.DESCryptoProvider"
    // under the settings password, every byte written as two letters from
    // "A" to "P" (high four bits first). Empty for the empty text and when
    // the component cannot be created or fails. The password is the
    // registry value "SettingsPassword" under GetQBKey() + "\General",
    // "9126350" when it is not there.
    static std::string EncryptString(const std::string& text);
    // The reverse: pairs of letters give bytes (a last odd letter is
    // ignored), deciphered, the text ending at the first zero byte. Empty
    // when the component cannot be created or fails.
    static std::string DecryptString(const std::string& text);

    // Write (write non-zero) or read the LOGFONT text: height, width,
    // escapement, orientation and weight as "%d,", the eight byte fields
    // from italic to pitch and family as "%u,", then the face name and "@".
    // Reading takes each number at its field's width and the face name up
    // to the "@" that ends the text, at most 31 bytes. Non-zero on success;
    // 0 for null pointers and for a text that is not of that form (the font
    // is then as it was).
    static int LogFontConvertString(LOGFONT* font, std::string* text, int write);
    // The rectangle as "left,right,top,bottom" (in that order). Non-zero on
    // success; reading anything but four numbers gives 0, the rectangle as
    // it was.
    static int RectConvertString(RECT& rect, std::string& text, int write);
    // The device-mode text of the DEVMODE form above. Writing gives 1.
    // Reading takes, field by field, each number that reads whole between
    // its commas (a field that does not keeps its value), and the name only
    // when all seventeen numbers were there; 1 when the text was whole, 0
    // otherwise and for null pointers.
    static int DevModeConvertString(DEVMODE* value, std::string* text, int write);

private:
    friend struct CIniFileAccess;

    // The current section, asserting when there is none.
    CKeys* GetTarget(const char* key);
    // The stored text of the key in the current section, or null.
    const std::string* Find(const char* key) const;
    // Writes the text, or removes the key when write is false.
    void Store(const char* key, bool write, const std::string& text);
    // As Store, the text escaped and bracketed.
    void StoreBracketed(const char* key, bool write, std::string text);
    // The unescaped text of a bracketed value.
    bool FindBracketed(const char* key, std::string& text) const;

    // The shared bodies of the typed forms.
    template <typename T>
    void SerializeInt32(const char* key, T& value, T def, bool keepUnreadable);
    template <typename T>
    void SerializeFloat(const char* key, T& value, T def);
    template <typename T>
    void SerializeSeconds(const char* key, T& value, const T& def, LONGLONG (T::*seconds)() const);
    template <typename T, typename Field>
    void SerializePair(const char* key, T& value, const T& def, Field T::*first, Field T::*second);

    // The two day-count forms: storing writes days when differs and gives
    // false; reading gives true and the number of a present key in read
    // (defDays when it is unreadable or not finite), false for a missing one.
    bool SerializeDays(const char* key, bool differs, double days, double defDays, double& read);

    void Parse(const std::string& bytes);
    std::string Format() const;

    CSections m_sections;
    CKeys* m_pSection = nullptr;   // into m_sections, which never moves its nodes
    bool m_bStoring;
    std::string m_strFullFileName;
    int m_nSerializeVersion = -1;
};
