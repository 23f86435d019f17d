// Local mail: items other users appended to a data file on a shared path
// (the stack) become new mail at the top of the Inbox. A current-format
// stack keeps what it gave until the data file holding the Inbox is saved,
// so that a crash in between loses nothing; a previous-generation stack is
// read through the converter and written back empty.
#include "postoffice/Mailer.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "plaintools/FileSystem.h"
#include "plaintools/StringUtils.h"
#include "postoffice/DataFileFunctions.h"
#include "postoffice/MailerNotificationWnd.h"
#include "platform/fsutil/filesystem.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroup = "LocalMail";

// Process-wide: a message box of the check must not start another check.
int g_nLocalMailRecursion = 0;

// Counts up for the life of a scope, so that each early return and an exception count down again.
struct CCount {
    explicit CCount(int& n) : m_n(n) { ++m_n; }
    ~CCount() { --m_n; }
    int& m_n;
};

// Goes by the extension alone, in either case; the file is not opened.
bool IsPreviousGeneration(const std::string& path)
{
    return EqualsNoCase(FileSystem::ExtractExtension(path), "wd2");
}

}  // namespace

// Adds up, over all stacks, the items that still wait for their Inbox file to be saved.
std::size_t CMailer::GetTakenLocalMailCount() const
{
    std::size_t n = 0;
    for (const CTakenLocalMail& taken : m_takenLocalMail)
        n += taken.items.size();
    return n;
}

// Runs one check: finds the stack's path in the options, has CheckLocalMail open it, moves the
// items with ReceiveLocalMail when allowed, then clears away the temporary node and file. A nested
// call returns at once through the recursion count.
void CMailer::ProcessLocalMail(int automaticCheck, int automaticTask)
{
    if (g_nLocalMailRecursion != 0) {
        _brtrace_("CMailer::ProcessLocalMail recursion\n");
        return;
    }
    CCount count(g_nLocalMailRecursion);
    m_bLocalMailWaiting = false;
    if (automaticTask == 0)
        m_bReportNoMessages = true;
    // Read before anything is received: the icon and the sound at the end come only if the list
    // was empty when this check began.
    const bool bFirstOfRun = m_received.empty();
    const CQBXOptions* pOptions = m_pDocument ? m_pDocument->GetOptions() : nullptr;
    if (!pOptions)
        return;
    std::string path;
    pOptions->GetText(kGroup, "LocalMailStack", path);
    // A path of blanks alone gives npos here, which erases the whole string, so the test for empty
    // below catches it too.
    path.erase(0, path.find_first_not_of(" \t"));
    if (path.empty())
        return;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        ui::GetPrompt().MessageBox(nullptr, ("Cannot find Local Mail file:\n\n" + path).c_str(), "Quillbox",
                                   MB_OK | MB_ICONINFORMATION);
        m_bReportNoMessages = false;
        return;
    }
    // A check the user asked for (0) always receives. An automatic one receives only with the
    // option set; otherwise it just notes that mail is waiting and leaves the items in the stack.
    const bool bReceive = automaticCheck == 0 || pOptions->GetFlag(kGroup, "AutoGetLocalMail");
    bool bMail = false;
    {
        // Appenders wait while the stack is read.
        fsutil::CFileLock lock(CLocalMailNode::GetStackLockPath(path));
        CFileNode* pFile = nullptr;
        bool bDeleteItem = false;
        bool bDeleteFile = false;
        const int result = CheckLocalMail(path, pFile, bReceive, bDeleteItem, bDeleteFile);
        if (result < 0) {
            ui::GetPrompt().MessageBox(nullptr,
                                       ("Error occured when receiving messages from Local Mail file:\n\n" + path).c_str(),
                                       "Quillbox", MB_OK | MB_ICONINFORMATION);
            m_bReportNoMessages = false;
            return;
        }
        if (result == 1) {
            QBX_ASSERT(pFile);
            if (!pFile)
                return;
            if (automaticTask == 0)
                m_bReportNoMessages = true;
            if (bReceive) {
                bMail = ReceiveLocalMail(pFile) != 0;
            } else {
                bMail = true;
                m_bLocalMailWaiting = true;
            }
            // Copied now, because the node may be deleted below while its file is still to be
            // removed.
            const std::string filePath = pFile->GetFilePath();
            if (bDeleteItem) {
                pFile->SetSavedManually(true);
                m_pDocument->GetSaveLoadManager().CloseFile(pFile, false, true, false);
                m_pDocument->DeleteNodeRaw(pFile, false, true);
            }
            if (bDeleteFile)
                fsutil::GetFileSystem().Remove(filePath);
        }
    }
    // The lock ended with the block above, so no appender waits for the icon or the sound.
    if (bMail && bFirstOfRun) {
        m_pNotificationWnd->ShowNewMailIcon(true);
        PlaySoundForNewMail();
    }
}

// Gives -1 on an error the caller reports, 0 when there is nothing to take, and 1 with pFile set.
// The two flags tell the caller whether the node and the file behind it are temporary and must go
// after use. The caller holds the stack's lock, which the drop below relies on as well.
int CMailer::CheckLocalMail(const std::string& path, CFileNode*& pFile, bool bReceive, bool& bDeleteItem,
                            bool& bDeleteFile)
{
    _brtrace_("Local Mail start\n");
    QBX_ASSERT(m_pDocument);
    pFile = nullptr;
    bDeleteItem = false;
    bDeleteFile = false;
    m_sLocalMailStack = path;
    if (!m_pDocument)
        return -1;
    CSaveLoadManager& manager = m_pDocument->GetSaveLoadManager();
    std::vector<CFileNode*> open;
    // The comma expression fills the vector first and then yields it as the loop's range.
    for (CFileNode* pOpen : (manager.GetFileByPath(path, open), open)) {
        if (pOpen && pOpen->IsOpen()) {
            if (pOpen->GetChildrenCount() == 0)
                return 0;
            // The delete flags stay false on this path, so the caller neither closes nor deletes a
            // file the user has open.
            pFile = pOpen;
            m_sLocalMailStack.clear();   // the user's own file: its save empties it
            return 1;
        }
    }
    const bool bOld = IsPreviousGeneration(path);
    if (!bOld) {
        // What an earlier check took waits for the Inbox's save: not again.
        for (const CTakenLocalMail& taken : m_takenLocalMail)
            if (taken.stack == path && !taken.items.empty())
                return 0;
        // Items a save took in already, before the program could drop them
        // from the stack (it ended in between), leave it now.
        DropFromLocalMailStack(path, [this](const CQBXID& id) {
            return m_pDocument->GetNodeByID(id, true, true) != nullptr;
        });
    }
    std::string converted = path;
    std::string password;
    if (!ConvertFileToMostRecentVersion(converted, m_pDocument, false, "", &password))
        return -1;
    // A changed path means that the items are read from a converted copy, which has to be removed
    // on failure here or by the caller on success.
    const bool bConverted = converted != path;
    auto* pItem = dynamic_cast<CFileNode*>(m_pDocument->CreateNode(NT_FILE, false));
    if (!pItem) {
        QBX_ASSERT(!"pTempFile != NULL");
        return -1;
    }
    bool bLoaded = false;
    try {
        bLoaded = manager.LoadFile(pItem, converted.c_str(), false, false, password.c_str(), false);
    } catch (const std::exception& e) {
        _brtrace_("Local Mail: %s\n", e.what());
        bLoaded = false;
    }
    std::error_code ec;
    // The old stack is emptied only after its copy has loaded, and only if the items will really
    // be taken. If emptying fails, the load counts as failed: otherwise the same items would
    // arrive again at the next check.
    if (bLoaded && bConverted && bReceive) {
        _brtrace_("CLM::ToV9\n");
        if (!CreateEmptyFileCompatible(m_pDocument, path, true))
            bLoaded = false;
    }
    // Undoes the node and the converted copy here, since the caller cleans up only after a result
    // of 1.
    if (!bLoaded) {
        manager.CloseFile(pItem, false, true, false);
        m_pDocument->DeleteNodeRaw(pItem, false, true);
        if (bConverted)
            fsutil::GetFileSystem().Remove(converted);
        return 0;
    }
    // Anyone who can write the stack may have put items there: they run
    // nothing here until the user says so.
    CCalendarTaskNode::DisarmProgramsFromOutside(*pItem);
    pFile = pItem;
    bDeleteItem = true;
    bDeleteFile = bConverted;
    if (bConverted)
        m_sLocalMailStack.clear();   // emptied already
    _brtrace_("Local Mail end\n");
    return 1;
}

// Moves the file's items into the Inbox and marks them as new and unread; gives 1 if at least one
// moved, else 0. An item that is no element or cannot be moved is passed over and stays where it
// is.
int CMailer::ReceiveLocalMail(CFileNode* pFile)
{
    CInboxNode* pInbox = GetInbox();
    if (!pFile || !pInbox || pFile->GetChildrenCount() == 0)
        return 0;
    // An empty m_sLocalMailStack means there is no stack to clean up later, so no record is kept.
    // CheckLocalMail decides this.
    CTakenLocalMail* pTaken = nullptr;
    if (!m_sLocalMailStack.empty()) {
        const CNode* pInboxFile = FileItemOf(pInbox);
        m_takenLocalMail.push_back({m_sLocalMailStack, pInboxFile ? pInboxFile->GetID() : CQBXID(), {}});
        // Points into the vector, so it is valid only as long as nothing else is added to
        // m_takenLocalMail.
        pTaken = &m_takenLocalMail.back();
    }
    int result = 0;
    // Runs from the last item to the first, as each goes in at position 0: A, B, C are moved as C,
    // B, A and stand as A, B, C again. Going down also keeps the remaining indexes right when a
    // move takes a child out.
    for (int i = pFile->GetChildrenCount() - 1; i >= 0; --i) {
        auto* pElement = dynamic_cast<CElement*>(pFile->GetChildren(0).GetNode(i));
        if (!pElement) {
            QBX_ASSERT(pElement);
            continue;
        }
        if (!pInbox->MoveNode(0, pElement))
            continue;
        pElement->SetTodoLevel(2);
        pElement->SetNewMail(true);
        pElement->SetWasRead(false);
        if (m_filedListener)
            m_filedListener("Local mail: " + pElement->GetCaption());
        m_received.push_back(pElement->GetID());
        m_redIcon.push_back(pElement->GetID());
        if (pTaken)
            pTaken->items.insert(pElement->GetID());
        result = 1;
    }
    // A record without items has nothing to wait for. It is still the last one, so pop_back
    // removes the right one.
    if (pTaken && pTaken->items.empty())
        m_takenLocalMail.pop_back();
    return result;
}

// Opens the stack as a document of its own, deletes the top-level items that drop picks and saves
// it. True also when none was picked; false when the stack cannot be opened or saved, or something
// throws. Takes no lock itself: both callers run it under the stack's lock.
bool CMailer::DropFromLocalMailStack(const std::string& stack, const std::function<bool(const CQBXID&)>& drop) const
{
    try {
        CDataFileDocument file(m_pDocument ? m_pDocument->GetOptions() : nullptr, CDataFileDocument::Access::Write,
                               CDataFileDocument::Reports::ToCaller);
        if (!file.Open(stack, CDataFileDocument::Questions::Refuse))
            return false;
        CFileNode* pRoot = file.GetFileItem();
        // Collected first and deleted afterwards, because deleting inside the loop would shift the
        // indexes it runs over.
        std::vector<CNode*> gone;
        for (int i = 0; pRoot && i < pRoot->GetChildrenCount(); ++i)
            if (CNode* pChild = pRoot->GetChildren(0).GetNode(i); pChild && drop(pChild->GetID()))
                gone.push_back(pChild);
        // With nothing to drop the stack is not rewritten.
        if (gone.empty())
            return true;
        for (CNode* pChild : gone)
            file.GetDocument().DeleteNodeRaw(pChild, true, true);
        return SUCCEEDED(file.Save(CDataFileDocument::Saving::Complete));
    } catch (const std::exception& e) {
        _brtrace_("Local Mail: %s not emptied: %s\n", stack.c_str(), e.what());
        return false;
    }
}

// Second half of the receipt: once the file with the given ID is saved, the items it now holds are
// dropped from their stacks. Records for other Inbox files are left alone.
void CMailer::OnLocalMailInboxSaved(const CQBXID& fileId)
{
    for (auto it = m_takenLocalMail.begin(); it != m_takenLocalMail.end();) {
        if (!(it->inboxFile == fileId)) {
            ++it;
            continue;
        }
        // Only what the save wrote leaves the stack: an item changed since,
        // or one the save could not write, stays dirty and stays there too.
        std::set<CQBXID> saved;
        // An item that can no longer be found in the document counts as saved, so it leaves the
        // stack as well. With items 1, 2 and 3, of which 2 is still dirty, 1 and 3 are dropped and
        // 2 waits for the next save.
        for (const CQBXID& id : it->items) {
            const auto* pItem = dynamic_cast<const CElement*>(m_pDocument->GetNodeByID(id, true, true));
            if (!pItem || !pItem->IsDirty())
                saved.insert(id);
        }
        if (!saved.empty()) {
            fsutil::CFileLock lock(CLocalMailNode::GetStackLockPath(it->stack));
            // IDs leave the record only after the stack was written. After a failure they all
            // stay, and the next save of the Inbox file tries again.
            if (DropFromLocalMailStack(it->stack, [&saved](const CQBXID& id) { return saved.count(id) != 0; }))
                for (const CQBXID& id : saved)
                    it->items.erase(id);
        }
        if (it->items.empty())
            it = m_takenLocalMail.erase(it);
        else
            ++it;
    }
}
