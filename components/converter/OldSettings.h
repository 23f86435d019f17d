// COldSettings: the migration of the previous generation's settings file
// into the current options of a document. ReadWriteINI reads every known
// entry of the old file (sections "Misc", "EMail", "Bars", "SYNC settings",
// "Recycled Bin settings" and "File Topics") into the record, each with its
// default; ConvertOut writes the record into the document's options under
// the current groups and keys. The old window's band layout is reduced to
// the one option it still means ("ViewGroup" / "ShowFoldersPane"). The
// mail accounts replace the document's when the file lists any; the three
// e-mail header formats and the e-mail grid's columns become options, the
// folders (saved searches) visible folders of the document. The
// converting thread runs it.
#pragma once

#include "components/converter/elements/MailTexts.h"
#include "components/converter/elements/OldFolders.h"
#include "components/converter/elements/OldMailAccounts.h"
#include "components/converter/elements/PalmData.h"
#include "platform/wintypes/logfont.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CQBX;
class CQBXOptions;

namespace old_qb {

class COldIniFile;

// One record of the old window's bands: id ('tbar', 'colr', 'clnd',
// 'fldr' as big-endian letters; 0 ends the list) and two values.
struct CBandRecord {
    std::uint32_t id = 0;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
};
inline constexpr int kBandRecords = 7;
inline constexpr std::uint32_t kBandToolbar = 0x74626172;   // "tbar"
inline constexpr std::uint32_t kBandColors = 0x636F6C72;    // "colr"
inline constexpr std::uint32_t kBandCalendar = 0x636C6E64;  // "clnd"
inline constexpr std::uint32_t kBandFolders = 0x666C6472;   // "fldr"
using CBandTable = std::array<CBandRecord, kBandRecords>;

class COldSettings {
public:
    // A value of the record, of the type its entry has.
    struct CValue {
        bool b = false;
        int i = 0;
        DWORD u = 0;
        double d = 0;
        std::string s;
        LOGFONTA font{};
        char c = 0;
    };

    COldSettings();

    // Reads (loading) or writes the settings file at the path; options, when
    // given, answer the defaults that depend on current options. False when
    // loading found no readable file (nothing was read).
    bool ReadWriteINI(const std::string& path, bool loading, CQBXOptions* pOptions);
    // Writes the record into the document's options; E_FAIL when the
    // document has none.
    HRESULT ConvertOut(CQBX& doc);

    // The record's value of an old key (for tests), or null.
    const CValue* GetValue(const char* section, const char* key) const;
    const CBandTable& GetBands() const { return m_bands; }
    const CSyncPrefs& GetSyncPrefs() const { return m_syncPrefs; }
    const COldMailAccounts& GetMailAccounts() const { return m_mailAccounts; }
    // The folders ("Folders"); ConvertOut makes them visible folders of the
    // document and empties the list.
    const CFolderArray& GetFolders() const { return m_folders; }
    // New, incoming and outgoing mail.
    const CEMailFormat& GetEMailFormat(int which) const { return m_formats[static_cast<std::size_t>(which)]; }

    // The band layout of the old window: the first entry of "RebarV90"
    // (7 records), "RebarV80" (7), "RebarV70" (6), "rebar" (5), reduced to
    // the known bands with the calendar and folder bands added where the
    // older layouts lacked them.
    static CBandTable ReduceBands(COldIniFile& ini);
    // Whether a folder band stands before the end of the table.
    static bool HasFolderBand(const CBandTable& bands);

private:
    void ReadEntry(COldIniFile& ini, std::size_t index);

    int m_nVersionHigh = 0;
    int m_nVersionLow = 0;
    int m_nDpi = 96;
    CQBXOptions* m_pReadOptions = nullptr;
    std::vector<CValue> m_values;
    CBandTable m_bands{};
    CSyncPrefs m_syncPrefs;
    COldMailAccounts m_mailAccounts;
    CFolderArray m_folders;
    std::array<CEMailFormat, 3> m_formats{};
    std::string m_strGridHeader;
    int m_nMaxColumnLength = 25;
};

}  // namespace old_qb
