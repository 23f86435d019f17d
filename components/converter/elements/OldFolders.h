// The previous generation's folders: saved searches kept in its settings
// file ("Folders", "Folder<i>", "Folder<i>C<c>"), each a list of conditions
// (a text search over item kinds, or a range of creation or modification
// dates). Read with the old settings and converted into visible folders of
// the document's folder manager; nothing writes them. The active folder and
// each folder's current-item path are read but not carried. Runs on the
// converting thread.
#pragma once

#include "platform/wintypes/date.h"
#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFolderMgr;
class CFolder;
class CFolderCondition;
class CSearchOptions;

namespace old_qb {

class COldIniFile;

class CFilterCondition {
public:
    void Read(COldIniFile& ini);
    HRESULT ConvertOut(CSearchOptions& options) const;

    std::uint32_t m_dwCommand = 0;
    std::string m_strSearch;
    std::string m_strFileMask;
    std::uint32_t m_dwStyles = 0;
    std::string m_strFontName;
    std::int32_t m_nColor = -1;
    std::uint32_t m_dwOptions1 = 0x7FFFFF7F;
    std::uint32_t m_dwOptions2 = 0xFFFEFFF1;
    std::uint16_t m_wParams = 0x6100;
    std::uint8_t m_nSearchFlags = 0x0C;   // bit 0 case, 1 whole words, 2 pass barriers
    std::int32_t m_nSearchMode = 0;
    std::size_t m_nFields = 0;
};

class CFolderCondition {
public:
    enum Type : int { None = 0, Search = 1, Created = 2, Modified = 3 };

    // Types other than a search free the filter; a search makes one.
    void SetType(int type);
    int GetType() const { return m_nType; }
    // A missing section reads nothing.
    void Read(COldIniFile& ini, const std::string& section);
    HRESULT ConvertOut(::CFolderCondition& condition) const;

    std::unique_ptr<CFilterCondition> m_pFilter;
    CDate m_From;
    CDate m_To;
    int m_nOperation = 2;   // bit 0 AND, bit 2 NOT
    bool m_bActive = true;

private:
    int m_nType = None;
};

class CFolderData {
public:
    void Read(COldIniFile& ini, const std::string& section);
    HRESULT ConvertOut(CFolder& folder) const;

    std::vector<std::unique_ptr<CFolderCondition>> m_Conditions;
    std::string m_strName;
    int m_nTopIndex = -1;
    int m_nBottomIndex = -1;
    std::size_t m_nPathSize = 0;
};

class CFolderArray {
public:
    // Empties the list first; false when the file has no "Folders".
    bool Read(COldIniFile& ini);
    // Each folder into a new visible folder, in order; the first that fails
    // stops the work (E_FAIL), the ones before it stay.
    HRESULT ConvertOut(CFolderMgr& manager) const;
    void RemoveAll();

    std::vector<std::unique_ptr<CFolderData>> m_Folders;
    const CFolderData* m_pActive = nullptr;
};

}  // namespace old_qb
