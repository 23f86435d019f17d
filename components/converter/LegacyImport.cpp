/*
 * Runs the conversions between old data files and documents, each around a tree of old items and
 * one shared set of conversion parameters. An import reads the old file into that tree, saves the
 * document's root file and then converts the tree in phases; an export fills a fresh old tree from
 * the model and writes it to disk. The parameters carry state between the steps, such as the
 * conversion manager, the character sizes and the archive version. The operations publish that set
 * first, because the old tree finds it through a per-thread pointer and not through an argument.
 */
#include "components/converter/LegacyImport.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/OldSettings.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/FileData.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"
#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "plaintools/FileSystem.h"

#include <cstdio>
#include <ctime>

namespace {

using old_qb::CConverterParameters;
using old_qb::GetConverterParametersRaw;
using old_qb::SetConverterParametersRaw;

// The local date and time as "%x %X".
std::string Stamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return buffer;
}

}  // namespace

CLegacyImport::CLegacyImport() : m_pConverterParameters(std::make_unique<CConverterParameters>())
{
    // A set already published on this thread is reported, but construction goes on: the earlier
    // set is kept and put back by the destructor.
    if (GetConverterParametersRaw()) {
        QBX_ASSERT(nullptr == old_qb::GetConverterParametersRaw());
        _brstacktrace_();
    }
    m_pPrevConverterParameters = GetConverterParametersRaw();
    SetConverterParametersRaw(m_pConverterParameters.get());
    // The tree is made only after the parameters are published; OldRoot points at it without
    // owning it.
    m_pFileData = std::make_unique<old_qb::CFileData>();
    m_pConverterParameters->OldRoot = m_pFileData.get();
}

CLegacyImport::~CLegacyImport()
{
    // The old tree reaches the parameters while it goes.
    Publish();
    // The tree is dropped by hand while the parameters still live: m_pFileData is declared before
    // them, so by member order alone it would be destroyed after them.
    m_pFileData.reset();
    QBX_ASSERT(m_pConverterParameters.get() == old_qb::GetConverterParametersRaw());
    // Putting back the previous pointer works only when the converters on a thread end in the
    // reverse order of their making.
    SetConverterParametersRaw(m_pPrevConverterParameters);
    old_qb::FlushConverterLog();
}

void CLegacyImport::Publish() const
{
    // Only the thread's pointer changes and not the object, which lets the const getters call
    // this.
    SetConverterParametersRaw(m_pConverterParameters.get());
}

old_qb::CConverterParameters& CLegacyImport::GetParameters()
{
    return *m_pConverterParameters;
}

const old_qb::CConverterParameters& CLegacyImport::GetParameters() const
{
    return *m_pConverterParameters;
}

void CLegacyImport::SetProgressInterface(Brelmont::IProgress* pProgress)
{
    Publish();
    GetParameters().ConvertMgr.SetProgressInterface(pProgress);
}

void CLegacyImport::GetFaults(old_qb::CItemFaultInfoList& out) const
{
    Publish();
    GetParameters().ConvertMgr.GetFaults(out);
}

void CLegacyImport::GetErrorMessage(std::string& out) const
{
    Publish();
    out = GetParameters().ConvertMgr.GetErrorMessage();
}

int CLegacyImport::GetEnclosedFilesMap(std::map<std::string, std::string>& out) const
{
    Publish();
    return GetParameters().ConvertMgr.GetEnclosedFilesMap(out);
}

void CLegacyImport::InitCharSize(CDC* pDC, LOGFONTA& font, int& width, int& height)
{
    HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
    HFONT handle = CreateFontIndirectA(&font);
    // When the font cannot be made, the caller's font is zeroed too, and the second try asks for
    // the system's default match.
    if (!handle) {
        font = LOGFONTA{};
        handle = CreateFontIndirectA(&font);
    }
    TEXTMETRICA metrics;
    HGDIOBJ previous = dc ? SelectObject(dc, handle) : nullptr;
    if (dc)
        GetTextMetricsA(dc, &metrics);
    // GDI must not delete a font that is still selected into a context, so the earlier one goes
    // back first.
    if (dc && previous)
        SelectObject(dc, previous);
    if (handle)
        DeleteObject(handle);
    width = metrics.tmAveCharWidth;
    // A height of 16 with a leading of 1 gives 17, and 17 / 2 + 1 = 9; an even sum of 16 gives 8.
    const LONG sum = metrics.tmHeight + metrics.tmExternalLeading;
    height = sum / 2 + (sum % 2);
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
}

void CLegacyImport::InitCharSizes(const CQBX& doc)
{
    CQBXOptions* pOptions = doc.GetOptions();
    QBX_ASSERT(pOptions);
    CConverterParameters& params = GetParameters();
    if (!pOptions)
        return;
    CDC dc;
    dc.Attach(GetDC(nullptr));
    // The fonts are local copies, since InitCharSize may overwrite the one it is given.
    LOGFONTA form = pOptions->GetFormFont();
    InitCharSize(&dc, form, params.FormCharWidth, params.FormCharHeight);
    LOGFONTA text = pOptions->GetTextFont();
    InitCharSize(&dc, text, params.CharWidth, params.CharHeight);
    // Detach comes first so that the CDC's destructor finds no handle: a context from GetDC is
    // released, not deleted.
    ReleaseDC(nullptr, dc.Detach());
}

bool CLegacyImport::Init(const CQBX& doc)
{
    // The parameters outlive a single conversion, so what the previous one left in the maps, the
    // default elements and the width flag is cleared before the next.
    CConverterParameters& params = GetParameters();
    params.ClearMaps();
    for (auto& place : params.DefaultElements)
        place = nullptr;
    params.FileWideFlag = 0;
    params.FileWideFlagTaken = false;
    InitCharSizes(doc);
    return true;
}

HRESULT CLegacyImport::LoadFile(const std::string& path)
{
    Publish();
    // Reads into the tree the converter already holds, without the reset and the fresh tree that
    // Load makes, and converts nothing.
    m_pFileData->SetPath(path);
    LONG code = m_pFileData->HandleError(m_pFileData->LoadByKind(1), nullptr);
    return code != 0 ? E_FAIL : S_OK;
}

HRESULT CLegacyImport::Load(CQBX& doc, const char* password)
{
    Publish();
    HRESULT hRes = E_FAIL;
    CConverterParameters& params = GetParameters();
    Init(doc);
    auto* pRoot = dynamic_cast<CQBXMainNode*>(doc.GetRootElement());
    if (!pRoot) {
        QBX_ASSERT(pRoot);
        _brtrace_("C9\n");
        return E_FAIL;
    }
    // The kept path is put back at the end; the older-format path, when there is one, names the
    // file to read.
    const std::string keptPath = pRoot->GetFilePath();
    std::string oldPath = pRoot->GetFilePathWD2().empty() ? keptPath : pRoot->GetFilePathWD2();
    FileSystem::ExpandPathToFull(oldPath);
    params.BaseFolder = FileSystem::ExtractPath(oldPath);
    QBX_CONVLOG("Starting import: " << oldPath << ' ' << Stamp());
    _brtrace_("C0\n");
    params.ConvertMgr.StartLoadingFile(oldPath);
    // A fresh old tree for this conversion.
    m_pFileData = std::make_unique<old_qb::CFileData>();
    // OldRoot has to follow at once: the assignment above destroyed the tree it pointed to.
    params.OldRoot = m_pFileData.get();
    if (password && *password)
        m_pFileData->SetPassword(password);
    m_pFileData->SetPath(oldPath);
    LONG code = m_pFileData->HandleError(m_pFileData->LoadByKind(1), nullptr);
    _brtrace_("C1\n");
    if (code != 0) {
        QBX_ASSERT(SUCCEEDED(hRes));
        hRes = E_FAIL;
    } else {
        if (m_pFileData->IsEncrypted()) {
            pRoot->SetEncrypted(true);
            pRoot->SetPassword(m_pFileData->GetPassword());
        }
        hRes = doc.GetSaveLoadManager().SaveFile(pRoot, true, false, -1, false);
        if (FAILED(hRes)) {
            QBX_ASSERT(SUCCEEDED(hRes));
            HRESULT shown = HRESULT_FACILITY(hRes) == 8 ? static_cast<HRESULT>(HRESULT_CODE(hRes)) : hRes;
            std::string text = GetSystemMessageText(shown);
            // The longest text let through has 229 characters; with at most 18 for the number and
            // its punctuation it fits the 300 bytes uncut. A longer or empty text leaves the
            // message as it was.
            if (!text.empty() && text.size() + 30 < 260) {
                char message[300];
                std::snprintf(message, sizeof message, "Error 0x%x: %s", static_cast<unsigned>(shown), text.c_str());
                params.ConvertMgr.m_strErrorMessage = message;
            }
        } else {
            QBX_CONVLOG("Serialization OK");
            _brtrace_("C2\n");
            params.ConvertMgr.StartImport(m_pFileData.get());
            hRes = m_pFileData->ConvertOut(doc, pRoot);
            _brtrace_("C3\n");
            // Each phase runs only if those before it succeeded, so hRes keeps the first failure.
            if (SUCCEEDED(hRes)) {
                QBX_CONVLOG("Primary import OK");
                hRes = m_pFileData->ConvertOutContexts(doc);
                _brtrace_("C4\n");
            }
            if (SUCCEEDED(hRes)) {
                QBX_CONVLOG("Context import OK");
                hRes = m_pFileData->ConvertOutAutoSort(doc);
                _brtrace_("C5\n");
            }
            if (SUCCEEDED(hRes)) {
                hRes = m_pFileData->ConvertOutRecycleInfo(doc);
                _brtrace_("C6\n");
                if (SUCCEEDED(hRes))
                    QBX_CONVLOG("Recycle info import OK");
            }
            if (SUCCEEDED(hRes)) {
                hRes = m_pFileData->ConvertOutReferences(doc);
                _brtrace_("C7\n");
                if (SUCCEEDED(hRes))
                    QBX_CONVLOG("References import OK");
            }
            // A cancel during the conversion leaves no half-converted tree
            // counted as a success.
            if (SUCCEEDED(hRes) && params.ConvertMgr.IsCancelled())
                hRes = E_FAIL;
            QBX_ASSERT(SUCCEEDED(hRes));
        }
        m_pFileData->CloseFile();
        _brtrace_("C8\n");
    }
    if (FAILED(hRes))
        QBX_CONVLOG("Import failed: " << oldPath << ' ' << Stamp());
    else
        QBX_CONVLOG("Import finished: " << oldPath << ' ' << Stamp());
    // Put back after success and failure alike, once the last step that uses the root is done.
    pRoot->SetFilePath(keptPath);
    _brtrace_("C9\n");
    old_qb::FlushConverterLog();
    return hRes;
}

HRESULT CLegacyImport::SaveFile(const CFileNode& node, const std::string& path, bool exportNestedFiles)
{
    Publish();
    CConverterParameters& params = GetParameters();
    params.ConvertMgr.m_bExportNestedFiles = exportNestedFiles;
    params.ConvertMgr.m_strExportTarget = path;
    CQBX* pQBX = node.GetQBX();
    if (!pQBX) {
        QBX_ASSERT(pQBX);
        return E_FAIL;
    }
    Init(*pQBX);
    auto element = std::make_unique<old_qb::CFileData>();
    if (!node.GetPassword().empty())
        element->SetPassword(node.GetPassword());
    auto& current = const_cast<CFileNode&>(node);
    params.ConvertMgr.StartExport(&current, element.get());
    QBX_CONVLOG("Starting export: " << path);
    _brtrace_("E0\n");
    HRESULT hRes = element->ConvertInRoot(*pQBX, &current);
    if (FAILED(hRes)) {
        QBX_ASSERT(SUCCEEDED(hRes));
        old_qb::FlushConverterLog();
        return hRes;
    }
    _brtrace_("E1\n");
    QBX_CONVLOG("Primary export OK");
    hRes = element->ConvertInRecycleInfo(&current);
    if (FAILED(hRes)) {
        QBX_ASSERT(SUCCEEDED(hRes));
        old_qb::FlushConverterLog();
        return hRes;
    }
    _brtrace_("E2\n");
    QBX_CONVLOG("Recycle info export OK");
    // The tree learns the target path only here, so a failure in either phase above returns before
    // SaveWD2 can write to it.
    element->SetPath(path);
    LONG code = element->SaveWD2();
    _brtrace_("E3\n");
    if (code != 0) {
        QBX_CONVLOG("Saving exported data failed: " << code);
        old_qb::FlushConverterLog();
        return E_FAIL;
    }
    QBX_CONVLOG("Saving exported data OK");
    element.reset();
    _brtrace_("E4\n");
    old_qb::FlushConverterLog();
    return S_OK;
}

HRESULT CLegacyImport::SaveElement(const old_qb::CElementData* pElement, const std::string& path)
{
    Publish();
    if (!pElement)
        return E_FAIL;
    CConverterParameters& params = GetParameters();
    const old_qb::CElementData* source = pElement;
    if (pElement->parent) {
        // For these parent types the parent is written in place of the item, which then arrives
        // inside its holder; only one level up is looked at.
        const int code = pElement->parent->GetTypeCode();
        if (code == 3 || code == 5 || code == 6 || code == 19 || code == 29 || code == 61)
            source = pElement->parent;
    }
    // A copy of the item goes into the new file, made by writing its record
    // and reading it back; the caller's item stays where it is.
    CMemFile memory;
    std::unique_ptr<old_qb::CElementData> copy;
    const int keptRead = params.CurrentArchiveVersion;
    try {
        {
            // The inner block closes and destroys the writer before the memory file is rewound, so
            // that its buffered bytes are all there to read.
            old_qb::CQuillboxArchive out(&memory, CArchive::store);
            out << static_cast<BYTE>(source->GetCreationCode());
            const_cast<old_qb::CElementData*>(source)->Serialize(out);
            out.Close();
        }
        memory.SeekToBegin();
        // The bytes were just written in the writer's version, whatever version the last loaded
        // file had, so they must be read back as that version. The kept value returns below, also
        // after a caught failure.
        params.CurrentArchiveVersion = CConverterParameters::kWriteArchiveVersion;
        old_qb::CQuillboxArchive in(&memory, CArchive::load);
        copy.reset(old_qb::CCollectionData::ReadElement(in, params.CurrentArchiveVersion, nullptr, params));
        in.Close();
    } catch (const CArchiveException&) {
        // Closing the reader can throw after the copy was made; dropping the copy makes both cases
        // end in E_FAIL.
        copy.reset();
    } catch (const CFileException&) {
        copy.reset();
    }
    params.CurrentArchiveVersion = keptRead;
    if (!copy)
        return E_FAIL;
    auto file = std::make_unique<old_qb::CFileData>();
    file->AddChild(copy.release());
    file->SetPath(path);
    LONG result = file->SaveWD2();
    old_qb::FlushConverterLog();
    return result == 0 ? S_OK : E_FAIL;
}

HRESULT CLegacyImport::LoadINI(CQBX& doc, const std::string& path)
{
    Publish();
    if (!doc.GetOptions())
        return E_FAIL;
    old_qb::COldSettings settings;
    // A file that cannot be read ends here, before ConvertOut sets any option.
    if (!settings.ReadWriteINI(path, true, doc.GetOptions()))
        return E_FAIL;
    HRESULT hRes = settings.ConvertOut(doc);
    QBX_ASSERT(SUCCEEDED(hRes));
    old_qb::FlushConverterLog();
    return hRes;
}
