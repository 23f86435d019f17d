/*
 * Builds, copies and edits saved folders and their conditions, and moves both to and from an INI
 * store. A condition packs its switches and its type into the low byte of m_dwFlags, and that type
 * decides which of its two data objects, if any, exists. A folder keeps its conditions in order
 * and passes the INI object on to them under section names derived from its own. One ReadWriteINI
 * serves both directions: IsStoring() tells whether members are written or replaced by what was
 * read.
 */
#include "corestore/search/Folder.h"

#include "corestore/Raise_p.h"
#include "corestore/search/Search.h"
#include "profilestore/IniFile.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSource = "Folder";
// More conditions than anyone builds by hand; a larger count in a settings
// file is damage and is not walked.
constexpr int kMaxConditions = 4096;

}  // namespace

// --- CFolderCondition ------------------------------------------------------------------

CFolderCondition::CFolderCondition()
{
    Init(CT_None);
}

CFolderCondition::CFolderCondition(ConditionType type)
{
    Init(type);
}

CFolderCondition::CFolderCondition(const CFolderCondition& other) : m_dwFlags(other.m_dwFlags & 0xFF)
{
    if (other.m_pOptions)
        m_pOptions = std::make_unique<CSearchOptions>(*other.m_pOptions);
    if (other.m_pTypes)
        m_pTypes = std::make_unique<CViewByTypeSet>(*other.m_pTypes);
}

CFolderCondition& CFolderCondition::operator=(const CFolderCondition& other)
{
    if (this != &other) {
        // The copy is made before anything here changes, so an exception while cloning leaves this
        // condition as it was. The old data goes away with the local copy.
        CFolderCondition copy(other);
        std::swap(m_pOptions, copy.m_pOptions);
        std::swap(m_pTypes, copy.m_pTypes);
        m_dwFlags = copy.m_dwFlags;
    }
    return *this;
}

// Defaulted here because the header only forward-declares CSearchOptions, and unique_ptr needs the
// complete type to delete it.
CFolderCondition::~CFolderCondition() = default;

void CFolderCondition::Init(ConditionType type)
{
    m_dwFlags &= ~0xFFu;
    // The type sits in bits 3 to 5: CT_ByType is 2, 2 << 3 is 0x10, and with kEnabled the byte
    // becomes 0x11. NOT and AND are off after this.
    m_dwFlags |= kEnabled | ((static_cast<std::uint32_t>(type) << kTypeShift) & kTypeMask);
    CreateData();
}

void CFolderCondition::FreeData()
{
    m_pOptions.reset();
    m_pTypes.reset();
}

// Takes the type from the flags, so these must be set first. CT_None ends with both pointers null.
void CFolderCondition::CreateData()
{
    FreeData();
    if (GetType() == CT_Search)
        m_pOptions = std::make_unique<CSearchOptions>();
    else if (GetType() == CT_ByType)
        m_pTypes = std::make_unique<CViewByTypeSet>();
}

CSearchOptions* CFolderCondition::GetSearchOptions()
{
    // as_const selects the const overload; a plain call would pick this method again and recurse
    // without end. The cast may drop const because this object is not const here.
    return const_cast<CSearchOptions*>(std::as_const(*this).GetSearchOptions());
}

const CSearchOptions* CFolderCondition::GetSearchOptions() const
{
    if (GetType() != CT_Search) {
        corestore::Assert("m_type == CT_Search", kSource, __LINE__);
        return nullptr;
    }
    return m_pOptions.get();
}

CViewByTypeSet* CFolderCondition::GetVBT()
{
    return const_cast<CViewByTypeSet*>(std::as_const(*this).GetVBT());
}

const CViewByTypeSet* CFolderCondition::GetVBT() const
{
    if (GetType() != CT_ByType) {
        corestore::Assert("m_type == CT_ByType", kSource, __LINE__);
        return nullptr;
    }
    return m_pTypes.get();
}

void CFolderCondition::GetDescription(std::string& text) const
{
    text += IsAnd() ? "[AND]\t" : "[OR]\t";
    text += IsNot() ? "[NOT]\t" : "\t";
    if (GetType() == CT_Search && m_pOptions && !m_pOptions->m_sKey.empty()) {
        static const char* const kWords[] = {"Exact", "Neural", "Boolean", "Size", "Date", "Modified"};
        const std::int32_t type = m_pOptions->m_eSearchType;
        // The type can come from the settings file, so it is tested before it indexes kWords. Type
        // 2 with the key tea appends Boolean: "tea".
        if (type >= 0 && type < 6)
            text += kWords[type];
        else
            corestore::Assert("0", kSource, __LINE__);
        text += ": \"" + m_pOptions->m_sKey + "\"";
    } else if (GetType() == CT_ByType) {
        text += "Search for Certain item types";
    }
}

void CFolderCondition::ReadWriteINI(CIniFile& ini, const std::string& section)
{
    if (!ini.IsStoring() && !ini.HasSection(section))
        return;
    ini.SetSection(section);
    unsigned char flags = GetFlagByte();
    ini.Serialize("Flags", flags, static_cast<unsigned char>(0));
    if (!ini.IsStoring()) {
        // Only the low byte comes from the file. CreateData must follow, since the type just read
        // decides which data object the code below dereferences.
        m_dwFlags = (m_dwFlags & ~0xFFu) | flags;
        CreateData();
    }
    if (GetType() == CT_Search) {
        m_pOptions->ReadWriteINI(ini, section + "SearchOptions");
    } else if (GetType() == CT_ByType) {
        std::string text(kViewByTypeBits, '0');
        for (std::size_t i = 0; i < kViewByTypeBits; ++i)
            if (m_pTypes->test(i))
                text[i] = '1';
        ini.SetSection(section);
        ini.Serialize("VBT", text, std::string(kViewByTypeBits, '0'));
        if (!ini.IsStoring()) {
            m_pTypes->reset();
            // Characters are read only as far as the text goes: a shorter text leaves the
            // remaining types off, and any character but '1' counts as off.
            for (std::size_t i = 0; i < kViewByTypeBits && i < text.size(); ++i)
                if (text[i] == '1')
                    m_pTypes->set(i);
        }
    }
}

// --- CFolder ---------------------------------------------------------------------------

const char* const CFolder::s_HiddenFoldersName = "[Hidden Folders]";
const char* const CFolder::s_UnnamedName = "Unnamed Folder";

CFolder::CFolder(SpecialFolderType type)
    : m_sName(type == SFT_HIDDEN_FOLDERS ? s_HiddenFoldersName : s_UnnamedName), m_eSpecial(type)
{
    m_idFolder.Create();
}

CFolder::CFolder(const CQBXID& id) : m_idFolder(id), m_sName(s_UnnamedName) {}

CFolder::CFolder(const CFolder& other)
    : CChain(other),
      m_idFolder(other.m_idFolder),
      m_sName(other.m_sName),
      m_pathCurrent(other.m_pathCurrent),
      m_bHidden(other.m_bHidden),
      m_eSpecial(other.m_eSpecial),
      m_DataFiles(other.m_DataFiles)
{
    for (const auto& pCondition : other.m_aConditions) {
        if (!pCondition) {
            corestore::Assert("pFC", kSource, __LINE__);
            continue;
        }
        m_aConditions.push_back(std::make_unique<CFolderCondition>(*pCondition));
    }
}

CFolder::~CFolder() = default;

// The three places are tried in turn without stopping at the first hit, since one identifier may
// be a static item, the folder's own and the path's target at once.
bool CFolder::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    bool bChanged = CChain::ReplaceID(oldID, newID);
    if (m_idFolder == oldID) {
        m_idFolder = newID;
        bChanged = true;
    }
    if (m_pathCurrent.ReplaceID(oldID, newID))
        bChanged = true;
    return bChanged;
}

void CFolder::RequireNormal() const
{
    corestore::RaiseUnless(m_eSpecial == SFT_NORMAL, "GetSpecialFolderType() == SFT_NORMAL", kSource);
}

void CFolder::SetName(const std::string& name)
{
    RequireNormal();
    m_sName = name;
}

void CFolder::SetCurrentNodePath(const CNodePath& path)
{
    RequireNormal();
    m_pathCurrent = path;
}

void CFolder::SetHidden(bool bSet)
{
    corestore::RaiseUnless(m_eSpecial == SFT_NORMAL || !bSet, "GetSpecialFolderType() == SFT_NORMAL || !bSet",
                           kSource);
    m_bHidden = bSet;
}

std::string CFolder::GetUIName() const
{
    return IsEmpty() ? m_sName + " (empty)" : m_sName;
}

void CFolder::AddCondition(CFolderCondition* pCondition)
{
    if (!pCondition) {
        corestore::Assert("pCondition", kSource, __LINE__);
        return;
    }
    m_aConditions.emplace_back(pCondition);
}

void CFolder::ReadWriteINI(CIniFile& ini, const std::string& section)
{
    if (section.empty()) {
        corestore::Assert("!section.IsEmpty()", kSource, __LINE__);
        return;
    }
    ini.SetSection(section);
    int special = m_eSpecial;
    ini.Serialize("SpecialFolderType", special, 0);
    if (!ini.IsStoring())
        m_eSpecial = special == SFT_HIDDEN_FOLDERS ? SFT_HIDDEN_FOLDERS : SFT_NORMAL;
    if (m_eSpecial != SFT_NORMAL) {
        m_sName = s_HiddenFoldersName;
        return;
    }
    ini.Serialize("Name", m_sName, std::string());
    // Only the identifier of the path's target goes through the settings; on reading, the path is
    // set again from that identifier.
    CQBXID target = m_pathCurrent.GetTargetNodeID();
    target.ReadWriteINI(ini, "CurrentPath");
    if (!ini.IsStoring())
        m_pathCurrent.SetTargetNodeID(target);
    int count = static_cast<int>(m_aConditions.size());
    ini.Serialize("NumberOfConditions", count, 0);
    if (!ini.IsStoring()) {
        m_aConditions.clear();
        // The count is limited on reading alone: -5 becomes 0 and 100000 becomes 4096. The loop
        // below would otherwise follow whatever number the file holds.
        count = std::clamp(count, 0, kMaxConditions);
    }
    for (int j = 0; j < count; ++j) {
        // For section "F" the conditions go to "FC0", "FC1" and so on. A condition selects its own
        // section, so the folder's keys have to be handled before this loop.
        const std::string sub = section + "C" + std::to_string(j);
        if (ini.IsStoring()) {
            m_aConditions[static_cast<std::size_t>(j)]->ReadWriteINI(ini, sub);
        } else {
            // A condition whose section is missing would only add a blank line.
            if (!ini.HasSection(sub))
                continue;
            auto pCondition = std::make_unique<CFolderCondition>();
            pCondition->ReadWriteINI(ini, sub);
            // Reading closes gaps: with only C0 and C2 present, the old C2 becomes index 1.
            m_aConditions.push_back(std::move(pCondition));
        }
    }
}
