// Moving the embedded objects of an item's text between the item's
// attachment folder on disk and its storage in the data file.
#include "corestore/tree/Element.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kSource[] = "Element";
constexpr char kPlaceholder[] = "ConfidentialMode:Non Confidential Attachment";
// Storage element names hold at most 31 characters.
constexpr std::size_t kMaxStreamName = 31;
constexpr std::size_t kStreamNameStem = 25;

// The first n characters (code points) of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t n)
{
    std::size_t pos = 0, count = 0;
    while (pos < text.size() && count < n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        ++count;
    }
    return text.substr(0, pos);
}

std::size_t CountChars(const std::string& text)
{
    std::size_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Characters a storage element name cannot hold.
std::string StorableName(std::string name)
{
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '!' || static_cast<unsigned char>(c) < 32)
            c = '_';
    }
    return name;
}

bool StatFile(const std::string& path, struct stat& st)
{
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

COleDateTime LocalFileTime(const struct stat& st)
{
    std::time_t t = st.st_mtime;
    std::tm local {};
    if (!::localtime_r(&t, &local))
        return {};
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

// The identifier under which the data file knows the item (loading remaps
// file identifiers to document identifiers).
CQBXID FileID(CSaveLoad& file, const CQBXID& id)
{
    // A load that remaps fills the saving table with the inverse: a lookup
    // there, confirmed in the loading table, spares a walk through it all
    // for every item.
    const auto& loading = file.GetLoadingRemapTable();
    const auto& saving = file.GetSavingRemapTable();
    if (auto back = saving.find(id); back != saving.end()) {
        auto forth = loading.find(back->second);
        if (forth != loading.end() && forth->second == id)
            return back->second;
    }
    CQBXID original;
    return loading.FindKeyOf(id, original) ? original : id;
}

void CheckArguments(const CElement* pElement, const CTXAttachments* pAttachments, const CSaveLoad* pSL)
{
    corestore::RaiseUnless(pElement != nullptr, "pElement!=NULL", kSource);
    corestore::RaiseUnless(pAttachments != nullptr, "pAttachments!=NULL", kSource);
    corestore::RaiseUnless(pSL != nullptr, "pSL!=NULL", kSource);
}

void DropObjects(CTXAttachments& list, const std::vector<CTXAttachment*>& drop)
{
    for (CTXAttachment* pObject : drop) {
        if (list.Remove(pObject))
            delete pObject;
    }
}

}  // namespace

void CElement::DeployAttachments(CElement* pElement, CTXAttachments* pAttachments, CSaveLoad* pSL)
{
    CheckArguments(pElement, pAttachments, pSL);
    const int n = pAttachments->Count();
    CQBX* pQBX = pElement->GetQBX();
    if (pQBX)
        pQBX->ClearTmpFolderOnExit(pSL->GetAttachmentFolder());
    // Most items hold no file: their folder is neither named nor made.
    if (n == 0)
        return;
    const std::string itemFolder = pSL->GetNodeAttachmentFolder(pElement);
    const CQBXID fileID = FileID(*pSL, pElement->GetID());
    FileSystem::MakePath(itemFolder.c_str());
    pElement->ResetSizes(true, false);
    if (pQBX)
        pQBX->RegisterTmpItemFolder(itemFolder);
    const bool bPasting = pQBX && pQBX->IsProcessing(CQBEvent::ET_NODES_PASTED);

    std::vector<CTXAttachment*> drop;
    for (CTXAttachments::Itr it(pAttachments); it.IsValid(); it.Next()) {
        CTXAttachment* pObject = it.Current();
        try {
            std::string current;
            if (pObject->InAttachmentDir()) {
                std::string name = pObject->GetStoredFilePath();
                if (name.empty()) {
                    corestore::Assert("!csFileName.IsEmpty()", kSource, __LINE__);
                    name = "nname";
                }
                current = FileSystem::CreateFilePath(itemFolder.c_str(), name.c_str());
            } else {
                current = pObject->GetStoredFilePath();
            }
            const std::string name = CTXAttachment::SafeFileName(current);
            if (name.empty()) {
                corestore::Assert("!FileSystem::ExtractFile(csCurPath).IsEmpty()", kSource, __LINE__);
                drop.push_back(pObject);
                continue;
            }
            // Never anywhere but the item's own folder.
            const std::string target = FileSystem::CreateFilePath(itemFolder.c_str(), name.c_str());
            struct stat st {};
            if (!StatFile(target, st)) {
                if (pObject->GetStreamName().empty())
                    corestore::Assert("!pAtt->GetStreamName().IsEmpty()", kSource, __LINE__);
                CQBXStreamHelper sh;
                if (!pObject->GetStreamName().empty() &&
                    pSL->OpenNodeAttachmentStream(fileID, pObject->GetStreamName().c_str(), sh, false, false)) {
                    if (sh.GetSize() == 0) {
                        drop.push_back(pObject);
                        continue;
                    }
                    sh.CopyToFile(target);
                    if (StatFile(target, st))
                        pObject->SetSizeOnDisk(static_cast<DWORD>(st.st_size));
                }
            }
            if (StatFile(current, st)) {
                pObject->SetOriginalFilePath(current);
                pObject->SetSizeOnDisk(static_cast<DWORD>(st.st_size));
                if (!bPasting)
                    pObject->SetFileModificationTime(LocalFileTime(st));
            } else {
                pObject->SetOriginalFilePath(target);
            }
            if (!pObject->InAttachmentDir())
                pObject->SetFilePath(target);
        } catch (const CQBXException& e) {
            // A file that cannot be written out now (a full or failing
            // disk) keeps its object: dropping it would remove its bytes
            // from the data file at the next save.
            e.ReportError(nullptr);
        } catch (const std::exception& e) {
            CQBXException::RaiseError(e, "DeployAttachments", kSource, __LINE__);
        }
    }
    DropObjects(*pAttachments, drop);
    if (!drop.empty())
        pElement->SetDirty(true, false, true);
}

void CElement::CheckAttachments(const CElement& element, const CTXAttachments& attachments, CSaveLoad& file,
                                std::vector<std::string>& faults)
{
    const CQBXID fileID = FileID(file, element.GetID());
    for (CTXAttachments::Itr it(&attachments); it.IsValid(); it.Next()) {
        const CTXAttachment* pObject = it.Current();
        const std::string& stream = pObject->GetStreamName();
        if (stream.empty())
            continue;
        const std::string what = "its embedded file \"" + pObject->GetFileName() + "\" (stream \"" + stream + "\")";
        CQBXStreamHelper sh;
        if (!file.OpenNodeAttachmentStream(fileID, stream.c_str(), sh, false, false)) {
            faults.push_back(what + " is missing");
            continue;
        }
        try {
            sh.ReadBlock(sh.GetSize(), "nRead == nSize");
        } catch (const CQBXException&) {
            faults.push_back(what + " cannot be read whole");
        }
    }
}

void CElement::CheckContent(CSaveLoad&, std::vector<std::string>& faults) const
{
    if (IsCorruptedOnLoad())
        faults.push_back("its content in its node stream cannot be read whole");
}

void CElement::PackAttachments(CElement* pElement, CTXAttachments* pAttachments, CSaveLoad* pSL, bool)
{
    CheckArguments(pElement, pAttachments, pSL);
    const CQBXID id = pElement->GetID();
    const bool bConfidential = pSL->GetConfidentialMode() != 0;
    std::set<std::string> used;
    std::vector<CTXAttachment*> drop;
    // The first object that could not be packed, raised once the others are.
    std::optional<CQBXException> failed;
    std::string failedName;
    for (CTXAttachments::Itr it(pAttachments); it.IsValid(); it.Next()) {
        CTXAttachment* pObject = it.Current();
        try {
            const std::string path = pObject->GetFilePath();
            const std::string name = CTXAttachment::Lower(CTXAttachment::SafeFileName(path));
            if (name.empty()) {
                _brtrace_("Attachment filename error #1\n");
                drop.push_back(pObject);
                continue;
            }
            std::string streamName = pObject->GetStreamName();
            if (streamName.empty()) {
                std::string base = StorableName(name);
                const std::string stem = FirstChars(base, kStreamNameStem);
                if (CountChars(base) > kMaxStreamName)
                    base = stem;
                streamName = base;
                for (int i = 1; pSL->HaveStreamInNodeAttachmentStorage(id, streamName.c_str()); ++i)
                    streamName = stem + std::to_string(i);
            }
            CQBXStreamHelper sh;
            if (!pSL->OpenNodeAttachmentStream(id, streamName.c_str(), sh, true, true)) {
                corestore::Assert("bOk", kSource, __LINE__);
                continue;
            }
            pObject->SetStreamName(streamName);
            used.insert(streamName);
            struct stat st {};
            const bool bReadable = StatFile(path, st) && st.st_size > 0;
            // The stream is written anew (a shorter file leaves nothing of the
            // old behind), but only once there is something to put there: a
            // file gone missing keeps the bytes packed before.
            if (bConfidential || bReadable) {
                ULARGE_INTEGER zero {};
                sh.GetStream()->SetSize(zero);
                sh.Seek(0);
            }
            if (bConfidential) {
                sh.Write(kPlaceholder, sizeof(kPlaceholder));
                continue;
            }
            // A file gone missing or emptied keeps the bytes packed before.
            if (!bReadable)
                continue;
            pObject->SetSizeOnDisk(static_cast<DWORD>(st.st_size));
            pObject->SetFileModificationTime(LocalFileTime(st));
            sh.CopyFromFile(path);
            pObject->SetAttDirty(false);
        } catch (const CQBXException& e) {
            _brtrace_("Pack Attachment: Attachment failed\n%s\n", e.GetErrorMessage().c_str());
            if (!failed) {
                failed = e;
                failedName = pObject->GetFileName();
            }
        } catch (const std::exception& e) {
            CQBXException::RaiseError(e, "PackAttachments", kSource, __LINE__);
        }
    }
    DropObjects(*pAttachments, drop);
    if (pAttachments->IsEmpty()) {
        std::string storageName;
        if (pSL->GetNodeAttachmentStorageName(storageName, id, true))
            pSL->RemoveFromAttachmentStorage(storageName.c_str());
    } else {
        pSL->RemoveNodeAttachmentStreamsNotInList(id, used);
    }
    // Its stream may hold the file cut short: whatever writes it must not
    // count as written.
    if (failed)
        CQBXException::RaiseError(*failed, ("Cannot store the attached file \"" + failedName + "\"").c_str(),
                                  kSource, __LINE__);
}
