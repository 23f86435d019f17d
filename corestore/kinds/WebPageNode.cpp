/*
 * Keeps a web page item's three texts and its offline page copies. The texts arrive through
 * LoadContent, leave through SaveContent and can be dropped by FreeContent, so GetURL and the
 * comparisons make sure the item is loaded before reading them. Offline copies are found by
 * address without regard to case: Create fills a record from a saved page, Extract writes it out
 * again, and the record's destructor deletes what it wrote. The copies take no part in the node
 * stream.
 */
#include "corestore/kinds/WebPageNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/StringUtils.h"
#include "wintools/TextHelpers.h"

#include "platform/fsutil/fsutil.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

constexpr char kSource[] = "WebPageNode";

}  // namespace

// --- CStringNoCase -------------------------------------------------------------------------

bool CStringNoCase::operator==(const CStringNoCase& other) const
{
    return EqualsNoCase(m_Text, other.m_Text);
}

// Has to agree with operator==, because the map needs equal keys to hash alike. The letters a to z
// therefore count as their capitals: "ab" and "AB" both give 65, then 65 * 33 + 66 = 2211.
std::size_t CStringNoCase::Hash() const
{
    std::size_t hash = 0;
    for (char c : m_Text) {
        const int ch = static_cast<signed char>(c);
        hash = hash * 33 + static_cast<std::size_t>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    return hash;
}

// --- COfflineContent ------------------------------------------------------------------------

COfflineContent& COfflineContent::operator=(const COfflineContent& other)
{
    // m_Files stays as it was: the files this record wrote remain its own to delete, and the other
    // record keeps its own list.
    m_Data = other.m_Data;
    return *this;
}

COfflineContent::~COfflineContent()
{
    for (const std::string& path : m_Files)
        fsutil::GetFileSystem().Remove(path);
}

void COfflineContent::Create(const std::string& path)
{
    // Cleared first, so an early return leaves an empty copy and not the bytes of an earlier page.
    m_Data.clear();
    fsutil::FileStatus status;
    if (fsutil::GetFileSystem().GetStatus(path, true, &status) != 0)
        return;
    std::string bytes;
    if (status.type != fsutil::FileType::Regular ||
        fsutil::ReadFile(path, &bytes, std::numeric_limits<std::uint32_t>::max()) != 0) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return;
    }
    m_Data.assign(bytes.begin(), bytes.end());
}

std::string COfflineContent::Extract()
{
    std::string folder;
    try {
        folder = xdg::GetPrivateTempFolder();
    } catch (const std::exception&) {
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "/QB_OC%lX.dat", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)));
    const std::string path = folder + name;
    // The file is this record's own: one it wrote before is written again,
    // anything else found there is not opened.
    bool bOurs = false;
    for (const std::string& file : m_Files)
        bOurs = bOurs || file == path;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    // A second Extract of the same record builds the same path, as the record has not moved. The
    // earlier file must go first, or the write below would find the name in use.
    if (bOurs)
        fs.Remove(path);
    // A new file only: a link planted at the name is a name in use.
    if (fsutil::WriteNewFile(path, std::string_view(reinterpret_cast<const char*>(m_Data.data()), m_Data.size())) != 0)
        return {};
    m_Files.push_back(path);
    return path;
}

// --- COfflineContentMap ----------------------------------------------------------------------

COfflineContent& COfflineContentMap::operator[](const std::string& url)
{
    // The map holds pointers, so a rehash does not move the records, whose addresses are part of
    // their file names. A new key starts with a null pointer, filled below.
    std::unique_ptr<COfflineContent>& pEntry = m_Map[url];
    if (!pEntry)
        pEntry = std::make_unique<COfflineContent>();
    return *pEntry;
}

// --- CWebPageNode ------------------------------------------------------------------------------

CWebPageNode::CWebPageNode(const CWebPageNode& other)
    : CElement(other), m_csTitle(other.m_csTitle), m_csLocationURL(other.m_csLocationURL),
      m_csLastURL(other.m_csLastURL)
{
}

CWebPageNode::~CWebPageNode()
{
    m_OfflineContent.RemoveAll();
}

void CWebPageNode::SetText(std::string& field, const std::string& text)
{
    if (field == text)
        return;
    field = text;
    SetDirty(true, true, true);
}

void CWebPageNode::SetTitle(const std::string& text)
{
    SetText(m_csTitle, text);
}

void CWebPageNode::SetLocationURL(const std::string& text)
{
    SetText(m_csLocationURL, text);
}

void CWebPageNode::SetLastURL(const std::string& text)
{
    SetText(m_csLastURL, text);
}

std::string CWebPageNode::GetURL()
{
    MakeSureLoaded();
    if (!m_csLastURL.empty())
        return m_csLastURL;
    // Assigned directly and not through SetText, which would mark the item dirty. With both URLs
    // empty and the caption "Start", the first call stores "Start"; later calls return it even if
    // the caption has changed, as long as the content stays in memory.
    if (m_csLocationURL.empty())
        m_csLocationURL = GetCaption();
    return m_csLocationURL;
}

bool CWebPageNode::SameTexts(const CNode* pOther) const
{
    const auto* pPage = dynamic_cast<const CWebPageNode*>(pOther);
    if (!pPage)
        return false;
    // Both sides are loaded, since freed texts are empty and would compare as such.
    MakeSureLoaded_Const();
    pPage->MakeSureLoaded_Const();
    return EqualsNoCase(m_csTitle, pPage->m_csTitle) && EqualsNoCase(m_csLocationURL, pPage->m_csLocationURL) &&
           EqualsNoCase(m_csLastURL, pPage->m_csLastURL);
}

bool CWebPageNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    return CElement::IsDataEqual(pOther, bDeep) && SameTexts(pOther);
}

bool CWebPageNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    return CElement::IsSimilarTo(pOther, bDeep, bStrict) && SameTexts(pOther);
}

bool CWebPageNode::CanCopyNodeData(const CNode*)
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

unsigned CWebPageNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() +
           static_cast<unsigned>(m_csTitle.size() + m_csLocationURL.size() + m_csLastURL.size());
}

unsigned CWebPageNode::GetContentDiskSize() const
{
    unsigned n = CElement::GetContentDiskSize();
    // Texts that are not in memory would be counted as empty, so they are added only for a loaded
    // item.
    if (IsFullyLoaded())
        n += static_cast<unsigned>(GetStringDiskSizeEstimate(m_csTitle) + GetStringDiskSizeEstimate(m_csLocationURL) +
                                   GetStringDiskSizeEstimate(m_csLastURL));
    return n;
}

void CWebPageNode::FreeContent()
{
    // Typed addresses and offline copies are left alone: LoadContent could not bring them back.
    CElement::FreeContent();
    m_csTitle.clear();
    m_csLocationURL.clear();
    m_csLastURL.clear();
}

void CWebPageNode::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    // Read into locals first, so an exception during the three reads leaves the stored texts
    // unchanged. The order must match SaveContent.
    std::string title, location, last;
    sh >> title >> location >> last;
    m_csTitle = std::move(title);
    m_csLocationURL = std::move(location);
    m_csLastURL = std::move(last);
}

void CWebPageNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    sh << m_csTitle << m_csLocationURL << m_csLastURL;
}
