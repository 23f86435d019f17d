/*
 * Tells the generation of a data file, has the main window convert one, and copies the items of
 * one into a tree. Conversion is a synchronous message whose request carries the input there and
 * the new path and answer back. InsertFileDataInto builds on it: it loads the converted file into
 * a passing file item, duplicates the children under a new topic, then closes and deletes the file
 * item and removes the converted file.
 */
#include "corestore/datafile/ConvertWD.h"

#include "platform/fsutil/filesystem.h"
#include "plaintools/FileSystem.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

#include <cstring>
#include <memory>

namespace {

constexpr char kOldSignature[] = "QBX WD2.00";
// The length of the text above without its terminating zero, which is not compared.
constexpr std::size_t kSignatureLength = 10;

// Only A to Z in the path are folded, independent of the locale, so pExtension must be given in
// lower case: "WD2" in a path matches "wd2".
bool ExtensionIs(const std::string& path, const char* pExtension)
{
    std::string ext = FileSystem::ExtractExtension(path);
    if (ext.size() != std::strlen(pExtension))
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != pExtension[i])
            return false;
    }
    return true;
}

}  // namespace

int IsFileInV9Format(const std::string& path)
{
    return ExtensionIs(path, "wd2") ? 1 : 0;
}

int GetWDGeneration(const std::string& path, bool bLookInside)
{
    // Judged by name alone, without touching the disk.
    if (!bLookInside) {
        if (ExtensionIs(path, "wd2"))
            return WD_GENERATION_PREVIOUS;
        return ExtensionIs(path, "wd3") ? WD_GENERATION_CURRENT : WD_GENERATION_NONE;
    }
    std::unique_ptr<fsutil::IFile> pFile;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &pFile) != 0)
        return WD_GENERATION_NONE;
    char head[kSignatureLength] = {};
    std::size_t nRead = 0;
    if (pFile->ReadAt(0, head, kSignatureLength, &nRead) != 0 || nRead < kSignatureLength)
        return WD_GENERATION_NONE;
    // The signature outranks the extension: a .wd3 file that starts with it counts as previous. A
    // .wd2 file without it counts as none here, though the name alone would make it previous.
    if (std::memcmp(head, kOldSignature, kSignatureLength) == 0)
        return WD_GENERATION_PREVIOUS;
    return ExtensionIs(path, "wd3") ? WD_GENERATION_CURRENT : WD_GENERATION_NONE;
}

bool ConvertFileToMostRecentVersion(std::string& path, bool bFlag, const char* pText, std::string* pAnswer)
{
    CConvertWDRequest request;
    request.path = path;
    request.flag = bFlag;
    request.text = pText ? pText : "";
    HWND hMain = GetMainWindow();
    // SendMessage returns only when the window has handled the message, so the request can live on
    // this stack. Without a main window nothing is converted, and path and pAnswer stay untouched.
    const bool bConverted =
        hMain && SendMessage(hMain, WM_QBX_CONVERT_WD, reinterpret_cast<WPARAM>(&request), 0) != 0;
    if (bConverted) {
        path = request.convertedPath;
        if (pAnswer)
            *pAnswer = request.answer;
    }
    // Wiped on success and on failure, after the copy above. The caller's copy is the caller's to
    // wipe, as InsertFileDataInto does.
    ui::ClearSecret(request.answer);
    return bConverted;
}

CNode* InsertFileDataInto(CNode* pParent, int nPosition, const std::string& path, const std::string& text)
{
    if (!pParent) {
        _brassert_("pParent", "ConvertWD", __LINE__);
        return nullptr;
    }
    CQBX* pQBX = pParent->GetQBX();
    std::string converted = path;
    std::string password;
    if (!pQBX || !ConvertFileToMostRecentVersion(converted, false, text.c_str(), &password))
        return nullptr;
    CNode* pResult = nullptr;
    if (auto* pFile = dynamic_cast<CFileNode*>(pQBX->CreateNode(NT_FILE, false))) {
        CSaveLoadManager& manager = pQBX->GetSaveLoadManager();
        if (manager.LoadFile(pFile, converted.c_str(), false, true, password.c_str(), false)) {
            pFile->MakeSureLoadedDeep(false, 0);
            auto* pTopic = dynamic_cast<CElement*>(pQBX->CreateNode(NT_TOPIC, pFile, nullptr));
            if (pTopic) {
                if (pTopic->GetCaption().empty())
                    pTopic->SetCaption("Data");
                // The file's items become the topic's: they are copied, as
                // the file item goes with its data file.
                const bool bFilled = pTopic->GetChildrenCount(0) > 0;
                // A topic that already has children after its creation is left as it is, and
                // nothing is copied into it.
                for (int i = 0; !bFilled && i < pFile->GetChildrenCount(0); ++i) {
                    CNode* pChild = pFile->GetNode(i, 0);
                    CNode* pCopy = pChild ? pQBX->CreateTreeDuplicate(*pChild, nullptr, nullptr) : nullptr;
                    if (pCopy)
                        pTopic->AddNode(pCopy);
                }
                // A negative position appends.
                pResult = nPosition >= 0 ? pParent->InsertNode(nPosition, pTopic, 0) : pParent->AddNode(pTopic);
                // A topic that the parent did not take has no other owner, so it is deleted here.
                if (!pResult)
                    pQBX->DeleteNodeRaw(pTopic, true, true);
            }
            // Closed only after a successful load, and before its item is deleted; the deletion
            // below also covers a failed load.
            manager.CloseFile(pFile, false, true, true);
        }
        pQBX->DeleteNodeRaw(pFile, false, true);
    }
    ui::ClearSecret(password);
    // An unchanged path names the caller's own file, which must stay. Only a separate result of
    // the conversion is removed, once it has been closed.
    if (converted != path)
        fsutil::GetFileSystem().Remove(converted);
    return pResult;
}
