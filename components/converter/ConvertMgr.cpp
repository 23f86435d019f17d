/*
 * Keeps track of what a conversion is working on, so that progress can be shown and a failure can
 * be described afterwards. StartImport or StartExport sizes the progress bar and resets the state.
 * During the work the current element, node or type code is announced together with its phase,
 * which updates the shown text and steps the bar in the converting phase. GetErrorMessage later
 * turns the same state into one sentence, while AddFault collects separate records of faulty
 * items. The manager also maps nested source files to target paths that do not collide. The
 * progress object is optional throughout.
 */
#include "components/converter/ConvertMgr.h"

#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/FileData.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "plaintools/FileSystem.h"

#include <cstdio>

namespace old_qb {
namespace {

// The texts of Part of the fault list, filled with up to four texts.
std::string Format(const char* format, const std::string& a, const std::string& b = {},
                   const std::string& c = {}, const std::string& d = {})
{
    // The first call only measures. The length leaves out the terminating null, so the second call
    // is given size + 1 and writes that null over the string's own terminator. Arguments the
    // format has no %s for are ignored, which lets callers pass one to four texts. "Loading %s"
    // with "ab" gives n = 10.
    int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    if (n < 0)
        return format;
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return text;
}

}  // namespace

// ---- CItemFaultInfo -----------------------------------------------------------------

CItemFaultInfo::CItemFaultInfo(const CElementData* pElement) : m_pElementData(pElement)
{
    if (!pElement)
        return;
    // The texts are copied here, so a fault list can be shown without asking the element again.
    m_strCaption = pElement->GetCaption();
    m_strTypeName = pElement->GetTypeName();
    const CCollectionData* pParent = pElement->parent;
    if (!pParent)
        return;
    m_bHasParent = true;
    m_strParentCaption = pParent->GetCaption();
    m_strParentTypeName = pParent->GetTypeName();
    // Counts from the far end of the parent's list: with 5 children, index 4 gives 1 and index 0
    // gives 5.
    m_nIndexInParent = pParent->GetChildCount() - pParent->GetChildIndex(pElement);
}

// ---- CConvertMgr --------------------------------------------------------------------

bool CConvertMgr::IsCancelled() const
{
    // Without a progress object nothing can be cancelled, and the answer is false.
    return m_pProgress && m_pProgress->IsCancelled() != 0;
}

void CConvertMgr::ShowText(const std::string& text) const
{
    if (m_pProgress)
        m_pProgress->SetText(text.c_str());
}

void CConvertMgr::StartLoadingFile(const std::string& path)
{
    // Phase and path are kept even without a progress object, because GetErrorMessage names the
    // file from them if loading fails before an element is announced.
    m_nPhase = PhaseLoading;
    m_strFileName = path;
    if (m_pProgress) {
        std::string shown;
        if (!FileSystem::CompactPath(path, shown, 40))
            QBX_ASSERT(false);
        ShowText(Format("Loading %s", shown));
    }
}

void CConvertMgr::StartImport(CFileData* pRoot)
{
    m_pRoot = pRoot;
    if (m_pProgress) {
        // Starts at 0 because CountElements fills it by reference; a null root leaves the range
        // empty.
        long count = 0;
        if (pRoot)
            pRoot->CountElements(count);
        m_pProgress->SetRange(0, static_cast<int>(count));
        m_pProgress->SetStep(1);
        m_pProgress->SetPos(0);
    }
    // Drops the path and phase left by StartLoadingFile, so a later error is no longer reported as
    // a file that could not be opened. The root set above survives, as Reset does not touch it.
    Reset();
}

void CConvertMgr::StartExport(const CNode* pNode, CFileData* pRoot)
{
    m_pRoot = pRoot;
    if (m_pProgress) {
        // CalcTreeSize counts the node itself along with those below it, so the bar has a step for
        // the root too.
        m_pProgress->SetRange(0, pNode ? static_cast<int>(pNode->CalcTreeSize(false)) : 0);
        m_pProgress->SetStep(1);
        m_pProgress->SetPos(0);
    }
    Reset();
}

void CConvertMgr::Reset()
{
    m_pCurrentElement = nullptr;
    m_nPhase = PhaseNone;
    m_nLoadingType = 0;
    m_faults.clear();
    m_strFileName.clear();
    m_enclosedFiles.clear();
    m_pCurrentNode = nullptr;
    m_strErrorMessage.clear();
    m_strCapturedFault.clear();
    m_bCaptured = false;
}

void CConvertMgr::SetCurrentElement(const CElementData* pElement, int phase)
{
    // A kind and its base both announce the item: the bar steps once.
    const bool again = pElement == m_pCurrentElement && phase == m_nPhase;
    // An announced element replaces a pending type code and any captured text, so GetErrorMessage
    // speaks of the newest item.
    m_nLoadingType = 0;
    m_pCurrentElement = pElement;
    m_nPhase = phase;
    m_bCaptured = false;
    m_strCapturedFault.clear();
    if (m_pProgress && pElement && !again) {
        std::string text = Format("%s %s \"%s\"", GetPhaseName(phase), pElement->GetTypeName(), pElement->GetCaption());
        ShowText(text);
        // Only the converting phase moves the bar, whose range is one pass over the items. The
        // other phases change just the text.
        if (phase == PhaseConverting)
            m_pProgress->StepIt();
    }
}

// The counterpart for document nodes. It leaves the current element and the captured text alone
// and has no check for repeats, so every call in the converting phase steps the bar. A node that
// is not a CElement is shown with an empty caption.
void CConvertMgr::SetCurrentNode(const CNode* pNode, int phase)
{
    m_nLoadingType = 0;
    m_pCurrentNode = pNode;
    m_nPhase = phase;
    if (m_pProgress && pNode) {
        const auto* pElement = dynamic_cast<const CElement*>(pNode);
        std::string text = Format("%s %s \"%s\"", GetPhaseName(phase), pNode->NodeTypeName(),
                                  pElement ? pElement->GetCaption() : std::string());
        ShowText(text);
        if (phase == PhaseConverting)
            m_pProgress->StepIt();
    }
}

// For the time when only a type code is known and no element exists yet. Clearing the element and
// the capture lets GetErrorMessage get as far as the type code.
void CConvertMgr::SetLoadingType(int code)
{
    m_pCurrentElement = nullptr;
    m_bCaptured = false;
    m_strCapturedFault.clear();
    m_nPhase = PhaseNone;
    m_nLoadingType = code;
}

void CConvertMgr::CaptureCurrentElement()
{
    if (!m_pCurrentElement)
        return;
    // The text is made while the element can still be read, then the pointer is dropped, so the
    // message does not depend on the element any longer. It lasts until the next
    // SetCurrentElement, SetLoadingType or Reset. A second call finds no element and keeps the
    // first text.
    m_strCapturedFault = GetFaultText(*m_pCurrentElement, m_nPhase);
    m_bCaptured = true;
    m_pCurrentElement = nullptr;
}

void CConvertMgr::AddFault(const CElementData* pElement, int)
{
    // The announced element wins over the one passed in, which counts only when none is current,
    // for example after CaptureCurrentElement.
    const CElementData* pFault = m_pCurrentElement ? m_pCurrentElement : pElement;
    if (!pFault) {
        QBX_ASSERT(pFault);
        return;
    }
    m_faults.emplace_back(pFault);
}

int CConvertMgr::GetEnclosedFilesMap(std::map<std::string, std::string>& out) const
{
    out = m_enclosedFiles;
    return static_cast<int>(out.size());
}

// Proposes a free path in the export target's folder, or an empty string if the source does not
// exist or every numbered name is taken. The path is not reserved: until AddEnclosedFile records
// it or the file is on disk, a second source of the same name can be given the same one.
std::string CConvertMgr::GetEnclosedTargetPath(const std::string& sourcePath) const
{
    if (!FileExists(sourcePath.c_str())) {
        QBX_ASSERT(false);
        return {};
    }
    std::string path = FileSystem::ExtractPath(m_strExportTarget) + FileSystem::ExtractFileName(sourcePath) + ".wd2";
    // Taken already, on disk or by another nested file of this export.
    auto taken = [this](const std::string& p) {
        if (FileExists(p.c_str()))
            return true;
        for (const auto& [source, target] : m_enclosedFiles) {
            if (target == p)
                return true;
        }
        return false;
    };
    if (taken(path)) {
        // Each candidate starts from this unchanged name, so the numbers replace each other: after
        // 0 comes 1, not 01.
        const std::string base = path;
        bool found = false;
        for (int n = 0; n < 100000 && !found; ++n) {
            std::string candidate = FileSystem::ChangeFileName(base, FileSystem::ExtractFileName(base) + std::to_string(n));
            if (!taken(candidate)) {
                path = candidate;
                found = true;
            }
        }
        if (!found) {
            QBX_ASSERT(false);
            return {};
        }
    }
    return path;
}

void CConvertMgr::AddEnclosedFile(const std::string& sourcePath, const std::string& targetPath)
{
    // A source added twice keeps only its latest target.
    m_enclosedFiles[sourcePath] = targetPath;
}

std::string CConvertMgr::GetPhaseName(int phase)
{
    switch (phase) {
    case PhaseNone: return {};
    case PhaseLoading: return "Loading";
    case PhaseConverting: return "Converting";
    case PhaseContexts: return "Converting contexts";
    case PhaseAutoSort: return "Converting autosort data";
    case PhaseRecycleInfo: return "Converting recycle info";
    case PhaseReferences: return "Converting references";
    default:
        QBX_ASSERT(false);
        return {};
    }
}

std::string CConvertMgr::GetTypeCodeName(int code)
{
    // The position in the table is the type code: 1 is "Note", 2 is "Topic". Entry 0 is null and
    // must not become a std::string, which is why the check below refuses codes under 1. Inserting
    // a name would shift every code after it.
    static const char* const kNames[] = {
        nullptr, "Note", "Topic", "Calendar", "File", "Form", "Email", "Shortcut", "Database", "Record",
        "Text Field", "Numeric Field", "Date Field", "Check Field", "Text Column", "Numeric Column", "Date Column",
        "List Column", "Web Page", "Report", "Delivery", "EMail Filter", "Image", "OLE Object", "File Link",
        "Currencry Field", "List Field", "Check Field", "Newsgroup", "Newsarticle", "Selector Attachment",
        "Group Delivery", "Contained", "Contained in Storage", "Attachment", "File Attachment", "OLE Attachment",
        "Element Attachment", "Exec", "Dwordarray", "Bill Item", "Time Field", "Time Column", "Recycled Bin",
        "HTML Field", "Divider", "Workgroup Syncbase", "EMail Grid Header", "Grid", "Shared File", "Selector Grid",
        "Local Email", "Image Text", "Database Column", "Calendar Task", "Calendar Topic", "ODBC Database",
        "Form Reply", "Syncbase", "Sorting Bin", "Folder Link", "File Manager", "Palm Pilot File"};
    if (code < 1 || code >= static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return "Unknown";
    return kNames[code];
}

std::string CConvertMgr::GetFaultText(const CElementData& element, int handlingType)
{
    const std::string caption = element.GetCaption(), type = element.GetTypeName();
    switch (handlingType) {
    case PhaseNone:
        return Format("Error while handling element \"%s\" of type \"%s\"", caption, type);
    case PhaseLoading:
        // Only a loading fault names the parent as well, and a root element, having none, gets the
        // shorter text.
        if (element.parent)
            return Format("Error while loading element \"%s\" of type \"%s\" inside %s \"%s\"", caption, type,
                          element.parent->GetTypeName(), element.parent->GetCaption());
        return Format("Error while loading element \"%s\" of type \"%s\"", caption, type);
    case PhaseConverting:
        return Format("Error while converting element \"%s\" of type \"%s\"", caption, type);
    case PhaseContexts:
        return Format("Error while converting contexts for element \"%s\" of type \"%s\"", caption, type);
    case PhaseRecycleInfo:
        return Format("Error while converting recycle info for element \"%s\" of type \"%s\"", caption, type);
    case PhaseReferences:
        return Format("Error while converting references for element \"%s\" of type \"%s\"", caption, type);
    default:
        QBX_ASSERT(false);
        return Format("Error while processing element \"%s\" of type \"%s\"", caption, type);
    }
}

std::string CConvertMgr::GetErrorMessage() const
{
    // The most specific source wins: an explicit message, the current element, the captured text,
    // the type code, then the file being loaded. With code 2 and nothing earlier set, the result
    // is: Unable to convert element of type "Topic".
    if (!m_strErrorMessage.empty())
        return m_strErrorMessage;
    if (m_pCurrentElement)
        return GetFaultText(*m_pCurrentElement, m_nPhase);
    if (m_bCaptured)
        return m_strCapturedFault;
    if (m_nLoadingType != 0)
        return Format("Unable to convert element of type \"%s\"", GetTypeCodeName(m_nLoadingType));
    if (m_nPhase == PhaseLoading && !m_strFileName.empty())
        return Format("Unable to open file \"%s\"", m_strFileName);
    return "Unknown error";
}

}  // namespace old_qb
