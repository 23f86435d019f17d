/*
 * Loads saved-search folders from the old settings file into plain objects, then rebuilds them as
 * folders of the current model. CFolderArray::Read picks the folder sections and descends through
 * folder and condition to the filter, which takes its keys from its condition's section. The ini
 * object has a single current section shared by these levels, so a caller that goes on reading
 * after a nested read must select its own section again. Conversion is a second walk over the
 * finished tree that no longer needs the file, and a failed HRESULT at a lower level stops it and
 * is passed up.
 */
#include "components/converter/elements/OldFolders.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/CellProperty.h"
#include "components/converter/elements/OldIniFile.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/search/Search.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace old_qb {

namespace {

// At most this many identifiers of a folder's current-item path are read.
constexpr int kMaxPath = 1000;

bool IsNil(const GUID& id)
{
    return id.IsNull();
}

// Fills in one index, so "Field%d" with 3 gives "Field3"; a result beyond 63 characters would be
// cut, not overrun the buffer.
std::string Numbered(const char* format, int i)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, i);
    return buffer;
}

// The item-kind bits of the search options, each set when any bit of its
// mask is set in the old options word.
struct KindBit {
    // Position in m_setSearchForTypes, not a bit of the old words.
    int bit;
    int word;   // 1 or 2
    std::uint32_t mask;
};
// Some masks are unions of others, so one old bit can set several new ones: 0x20000 in word 1 sets
// 20, 21, 22 and 23. Positions 7, 8 and 17 to 19 have no entry and stay as the options had them.
constexpr KindBit kKindBits[] = {
    {0, 2, 0x80},        {1, 1, 0x20},        {2, 2, 0x100000},   {3, 2, 0x200000},   {4, 2, 0x400000},
    {5, 1, 0x8000},      {6, 2, 0x40},        {9, 1, 0x4000},     {10, 1, 0x4},       {11, 1, 0x400},
    {12, 1, 0x1000},     {13, 1, 0x40000000}, {14, 1, 0x10},      {15, 1, 0x40},      {16, 1, 0x3},
    {20, 1, 0x3FFE0000}, {21, 1, 0x3FE0000},  {22, 1, 0x3E0000},  {23, 1, 0x20000},   {24, 1, 0x40000},
    {25, 1, 0x80000},    {26, 1, 0x100000},   {27, 1, 0x200000},  {28, 1, 0x400000},  {29, 1, 0x800000},
    {30, 1, 0x1000000},  {31, 1, 0x2000000},  {32, 1, 0x3C000000}, {33, 1, 0xC000000}, {34, 1, 0x4000000},
    {35, 1, 0x8000000},  {36, 1, 0x10000000}, {37, 1, 0x20000000},
};

}  // namespace

// ---- Filters ------------------------------------------------------------------------------

void CFilterCondition::Read(COldIniFile& ini)
{
    DWORD command = 0;
    ini.Serialize("Command", command, 0);
    m_dwCommand = command;
    // A non-zero command ends the read; the other fields keep what they had, in a new filter their
    // member initialisers.
    if (m_dwCommand != 0)
        return;
    GUID base{};
    ini.Serialize("SearchBaseUUID", base);
    ini.Serialize("SearchString", m_strSearch, "");
    ini.Serialize("FileMask", m_strFileMask, "");
    DWORD styles = 0, options1 = 0, options2 = 0, params = 0;
    ini.Serialize("Styles", styles, 0);
    ini.Serialize("FontName", m_strFontName, "");
    int color = -1;
    ini.Serialize("Color", color, -1);
    // An absent key yields these masks, equal to the member initialisers: all bits but 7 and 31 in
    // the first word, all but 1 to 3 and 16 in the second.
    ini.Serialize("Options1", options1, 0x7FFFFF7F);
    ini.Serialize("Options2", options2, 0xFFFEFFF1);
    ini.Serialize("Params", params, 0);
    m_dwStyles = styles;
    m_nColor = color;
    m_dwOptions1 = options1;
    m_dwOptions2 = options2;
    // One stored number holds two fields: 0x00056100 splits into parameters 0x6100 and search
    // flags 0x5, which are case and pass barriers.
    m_wParams = static_cast<std::uint16_t>(params & 0xFFFF);
    m_nSearchFlags = static_cast<std::uint8_t>((params >> 16) & 0x0F);
    int mode = 0;
    ini.Serialize("SearchMode", mode, 0);
    m_nSearchMode = mode;
    if (mode == 1) {
        m_nFields = 0;
        int count = 0;
        ini.Serialize("FieldCount", count, 0);
        // The cap bounds the loop when the count is damaged. Absent or malformed identifiers come
        // back null and are not counted, so a count of 3 with Field1 missing gives 2.
        for (int i = 0; i < count && i < kMaxPath; ++i) {
            GUID field{};
            ini.Serialize(Numbered("Field%d", i).c_str(), field);
            if (!IsNil(field))
                ++m_nFields;
        }
    }
}

// Kind bits are only added to those already in the options, while the key and the three flags are
// overwritten. There is no failing path.
HRESULT CFilterCondition::ConvertOut(CSearchOptions& options) const
{
    QBX_CONVLOG("Starting CFilterCondition::ConvertOut");
    options.m_sKey = m_strSearch;
    for (const KindBit& k : kKindBits) {
        const std::uint32_t word = k.word == 1 ? m_dwOptions1 : m_dwOptions2;
        // A kind number beyond the set's size is skipped, because set() must not get a position
        // out of range.
        if ((word & k.mask) != 0 && static_cast<std::size_t>(k.bit) < options.m_setSearchForTypes.size())
            options.m_setSearchForTypes.set(static_cast<std::size_t>(k.bit));
    }
    options.m_bCaseSensitive = (m_nSearchFlags & 0x1) != 0;
    options.m_bWholeWordsOnly = (m_nSearchFlags & 0x2) != 0;
    options.m_bPassBarriers = (m_nSearchFlags & 0x4) != 0;
    QBX_CONVLOG("Finished CFilterCondition::ConvertOut");
    return S_OK;
}

// ---- Conditions ---------------------------------------------------------------------------

void CFolderCondition::SetType(int type)
{
    m_nType = type;
    if (type != Search)
        m_pFilter.reset();
    else if (!m_pFilter)
        m_pFilter = std::make_unique<CFilterCondition>();
}

void CFolderCondition::Read(COldIniFile& ini, const std::string& section)
{
    if (ini.SetSection(section) < 0)
        return;
    BYTE flags = 0;
    ini.Serialize("Flags", flags, 0);
    // Bits 0-2 a signed 3-bit type.
    int type = flags & 0x7;
    // Sign extension: flags 0x0F give 7 and then -1, flags 0x09 stay at 1, a search; both have the
    // active bit 0x8.
    if (type & 0x4)
        type -= 8;
    m_bActive = (flags & 0x8) != 0;
    WORD operation = 0;
    ini.Serialize("OpMode", operation, 0);
    // Keeps the low three bits, so 13 becomes 5, which ConvertOut turns into AND plus NOT.
    m_nOperation = operation % 8;
    // Must come before the filter is read, since this call creates m_pFilter for a search.
    SetType(type);
    if (type == Search) {
        m_pFilter->Read(ini);
    } else if (type == Created || type == Modified) {
        // The bounds are stored as packed 32-bit numbers; an absent key sends 0 through UnpackDate
        // as well.
        DWORD from = 0, to = 0;
        ini.Serialize("FromDate", from, 0);
        ini.Serialize("ToDate", to, 0);
        m_From = UnpackDate(from);
        m_To = UnpackDate(to);
    }
}

HRESULT CFolderCondition::ConvertOut(::CFolderCondition& condition) const
{
    QBX_CONVLOG("Starting CFolderCondition::ConvertOut");
    condition.SetNot((m_nOperation & 0x4) != 0);
    condition.SetAnd((m_nOperation & 0x1) != 0);
    condition.SetEnabled(m_bActive);
    CSearchOptions* pOptions = condition.GetSearchOptions();
    // Without options there is nowhere to put dates or filter, yet the result is success, so the
    // caller still adds the condition with its operators and enabled state.
    if (!pOptions) {
        QBX_ASSERT(pOptions);
        return S_OK;
    }
    if (m_nType == Created) {
        pOptions->m_odtCreatedFrom = m_From;
        pOptions->m_odtCreatedTo = m_To;
    } else if (m_nType == Modified) {
        pOptions->m_odtModifiedFrom = m_From;
        pOptions->m_odtModifiedTo = m_To;
    }
    // SetType leaves a filter only on a search, so date conditions skip this.
    if (m_pFilter) {
        const HRESULT hr = m_pFilter->ConvertOut(*pOptions);
        if (FAILED(hr)) {
            QBX_CONVLOG("Failed CFolderCondition::ConvertOut");
            return hr;
        }
    }
    QBX_CONVLOG("Finished CFolderCondition::ConvertOut");
    return S_OK;
}

// ---- Folders --------------------------------------------------------------------------------

void CFolderData::Read(COldIniFile& ini, const std::string& section)
{
    QBX_ASSERT(!section.empty());
    if (ini.SetSection(section) < 0)
        return;
    ini.Serialize("Name", m_strName, "");
    ini.Serialize("TopIndex", m_nTopIndex, -1);
    ini.Serialize("BottomIndex", m_nBottomIndex, -1);
    int size = 0;
    ini.Serialize("PathSize", size, 0);
    m_nPathSize = 0;
    // Only the length of the path is kept. It ends at the first null identifier: a size of 5 with
    // just the first three present gives 3.
    for (int i = 0; i < size && i < kMaxPath; ++i) {
        GUID id{};
        ini.Serialize(Numbered("CurrentUUID%d", i).c_str(), id);
        if (IsNil(id))
            break;
        ++m_nPathSize;
    }
    int conditions = 0;
    ini.Serialize("NumberOfConditions", conditions, 0);
    // A count beyond what the file can hold is damage: no more conditions
    // than the file has sections.
    const int most = static_cast<int>(ini.GetSectionNames().size());
    for (int c = 0; c < conditions && c < most; ++c) {
        auto condition = std::make_unique<CFolderCondition>();
        // For section "Folder2" the first condition is "Folder2C0". If that section is missing,
        // the condition is still kept, with type None and its initial values.
        condition->Read(ini, section + "C" + std::to_string(c));
        m_Conditions.push_back(std::move(condition));
        // Reading a condition moved to its section.
        ini.SetSection(section);
    }
}

HRESULT CFolderData::ConvertOut(CFolder& folder) const
{
    QBX_CONVLOG("Starting CFolderData::ConvertOut for \"" << m_strName << "\"");
    folder.SetName(m_strName);
    QBX_CONVLOG("Conditions number is" << m_Conditions.size());
    for (std::size_t c = 0; c < m_Conditions.size(); ++c) {
        QBX_CONVLOG("Converting condition #" << c);
        const CFolderCondition& old = *m_Conditions[c];
        // Negative types come from the sign extension in CFolderCondition::Read. They are logged
        // and asserted, but the condition is converted all the same.
        if (old.GetType() < 0) {
            QBX_CONVLOG("Unknown condition type:" << old.GetType());
            QBX_ASSERT(FALSE);
        }
        // Date ranges are search options in the current model, so the new condition is a search
        // whatever the old type was.
        auto condition = std::make_unique<::CFolderCondition>(::CFolderCondition::CT_Search);
        if (FAILED(old.ConvertOut(*condition))) {
            QBX_CONVLOG("Unable to convert condition!");
            QBX_CONVLOG("Failed CFolderData::ConvertOut for \"" << m_strName << "\"");
            return E_FAIL;
        }
        // Ownership is given up only here; on the failure path above the unique_ptr still frees
        // the new condition.
        folder.AddCondition(condition.release());
    }
    QBX_CONVLOG("Finished CFolderData::ConvertOut for \"" << m_strName << "\"");
    return S_OK;
}

void CFolderArray::RemoveAll()
{
    // m_pActive points into this list and would dangle if it were not reset too.
    m_Folders.clear();
    m_pActive = nullptr;
}

bool CFolderArray::Read(COldIniFile& ini)
{
    RemoveAll();
    if (ini.SetSection("Folders") < 0)
        return false;
    int count = -1, active = -1;
    // With no stored count, -1 lets no index pass below, and the result is an empty list with
    // true.
    ini.Serialize("NumberOfFolders", count, -1);
    ini.Serialize("ActiveFolder", active, -1);
    // The folders by the sections the file has, in index order (a count
    // the file does not hold costs nothing).
    std::vector<int> indexes;
    for (const std::string& name : ini.GetSectionNames()) {
        // A length of at most 16 leaves ten digits after "Folder", which std::stoll can hold
        // without throwing.
        if (name.size() <= 6 || name.compare(0, 6, "Folder") != 0 || name.size() > 16)
            continue;
        const std::string digits = name.substr(6);
        // Drops "Folders" and condition sections such as "Folder1C0". Leading zeros are refused
        // because the name is rebuilt from the number, and "Folder07" would lead to "Folder7".
        if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0'))
            continue;
        const long long i = std::stoll(digits);
        if (i < count)
            indexes.push_back(static_cast<int>(i));
    }
    // Sorting by number puts 10 after 9, whatever the file's order. A name listed twice must go in
    // once, as SetSection finds the same first section both times.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int i : indexes) {
        const std::string section = Numbered("Folder%d", i);
        if (ini.SetSection(section) < 0)
            continue;
        auto folder = std::make_unique<CFolderData>();
        folder->Read(ini, section);
        // The pointer stays valid when the list grows, since only the unique_ptr moves and not the
        // folder.
        if (i == active)
            m_pActive = folder.get();
        m_Folders.push_back(std::move(folder));
    }
    return true;
}

HRESULT CFolderArray::ConvertOut(CFolderMgr& manager) const
{
    for (const auto& old : m_Folders) {
        auto folder = std::make_unique<CFolder>(CFolder::SFT_NORMAL);
        if (FAILED(old->ConvertOut(*folder)))
            return E_FAIL;
        // The manager gets a folder only after its whole conversion succeeded; a failed one is
        // freed here.
        manager.AddVisibleFolder(folder.release());
    }
    return S_OK;
}

}  // namespace old_qb
