/*
 * Keeps one document together: the managers it owns, the map from identifiers to items, the root
 * element and the remembered special items. Items are built by one factory, entered in the map and
 * mostly announced by an event whose payload names them; later lookups go through the map. The
 * document is the first receiver of its own events and keeps its lists of deliveries, mail
 * containers and reports from them. Deletion runs through a deletion manager that has to be set
 * beforehand. Aliases let a replaced identifier go on naming its item, so code that deletes or
 * converts items must keep map and aliases in step.
 */
#include "corestore/document/QBX.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/ReplyNotes.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/managers/SecBackupManager.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/managers/UserRequestMgr.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/ReleasedTree.h"
#include "corestore/tree/GridHeader.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBXGlobal.h"
#include "corestore/Raise_p.h"
#include "corestore/document/TempListHold_p.h"
#include "corestore/tree/SelectionInfo.h"
#include "corestore/kinds/TopicNode.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/filetree.h"
#include "platform/xdg/xdgdirs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {
constexpr char kSource[] = "QBX";

// Works byte by byte on its own copy of the text. The cast to unsigned char is needed because
// tolower is undefined for negative values, which bytes above 127 have where char is signed.
std::string ToLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A folder name that is a braced item identifier, as the program names the
// folders it makes per item.
bool IsBracedIdentifier(const std::string& name)
{
    // The length is the cheap test and comes first; after it SetIDString decides whether the text
    // really parses as an identifier.
    if (name.size() != 38)
        return false;
    CQBXID id;
    return id.SetIDString(name);
}

// Compares canonical paths, so links and dot parts in the existing portion of either path cannot
// hide where it leads. A folder counts as below itself. An error while resolving either path gives
// false.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code error;
    auto p = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    auto f = std::filesystem::weakly_canonical(folder, error);
    if (error || f.empty())
        return false;
    // For folder /a/b the path /a/b/c gives "c" and /a/b gives ".", both accepted, while /a/x
    // gives "../x" and is refused. An empty result means that the two paths have no relation at
    // all.
    auto rel = p.lexically_relative(f);
    return !rel.empty() && *rel.begin() != "..";
}

// The program's own folders, below which a listed folder is emptied whole.
bool IsProgramFolder(const std::string& folder)
{
    // Asking for the private temporary folder can throw. The answer then depends on the data
    // folder alone.
    try {
        if (IsBelow(folder, xdg::GetPrivateTempFolder()))
            return true;
    } catch (const std::exception&) {
    }
    return IsBelow(folder, xdg::GetDataFolder());
}

// Deletes what the folder holds and leaves the folder: 0 or the errno.
int EmptyFolder(const std::string& folder)
{
    // The folder is removed and made again, so what stands there afterwards is a new directory
    // under the same path. When the removal fails, nothing is made and its error goes back to the
    // caller.
    if (int error = fsutil::RemoveTree(folder))
        return error;
    return fsutil::MakeFolders(folder);
}

}  // namespace

// --- Construction and destruction -------------------------------------------

CQBX::CQBX()
    : m_pTemplates(std::make_unique<CTemplates>()), m_pRubberStamps(std::make_unique<CRubberStamps>()),
      m_pReplyNotes(std::make_unique<CReplyNotes>()), m_pContextMgr(std::make_unique<CContextMgr>()),
      m_pTicklerMgr(std::make_unique<CTicklerManager>()), m_pViewDataMgr(std::make_unique<CViewDataManager>()),
      m_pNumberMgr(std::make_unique<CNumberManager>()), m_pFilterMgr(std::make_unique<CFilterMgr>()),
      m_pDefaultTemplates(std::make_unique<CDefaultTemplates>()), m_pDeliveries(std::make_unique<CDeliveryList>()),
      m_pEMailContainers(std::make_unique<CEMailContainerList>()), m_pBookmarkMgr(std::make_unique<CBookmarkMgr>()),
      m_pCalendarMgr(std::make_unique<CCalendarManager>()), m_pLinkMgr(std::make_unique<CLinkMgr>()),
      m_pUserRequestMgr(std::make_unique<CUserRequestMgr>()), m_pSaveLoadMgr(std::make_unique<CSaveLoadManager>()),
      m_pSecBackupMgr(std::make_unique<CSecBackupManager>()), m_pClipboardMgr(std::make_unique<CClipboardManager>()),
      m_pFolderMgr(std::make_unique<CFolderMgr>()), m_pUndoMgr(std::make_unique<CUndoManager>()),
      m_pState(std::make_unique<State>(this))
{
    // A new document draws its own identifier before any manager learns of the document.
    m_QBXID.Create();
    // The managers have different classes, so the list names their common base explicitly. The
    // deletion manager is not among them: SetDeletionMgr brings it in later and does the same two
    // steps for it.
    for (CQBXObjBase* pManager : std::initializer_list<CQBXObjBase*> {
             m_pTemplates.get(), m_pRubberStamps.get(), m_pReplyNotes.get(), m_pContextMgr.get(), m_pTicklerMgr.get(), m_pViewDataMgr.get(),
             m_pNumberMgr.get(), m_pFilterMgr.get(), m_pDefaultTemplates.get(), m_pBookmarkMgr.get(), m_pCalendarMgr.get(), m_pLinkMgr.get(),
             m_pUserRequestMgr.get(), m_pSaveLoadMgr.get(), m_pSecBackupMgr.get(), m_pClipboardMgr.get(), m_pFolderMgr.get(), m_pUndoMgr.get()})
        pManager->SetQBX(this);
    // The document itself stands first: its OnEventBegin fills m_Released, which the receivers
    // after it read during the same event. Adding a receiver ahead of it would let that one see
    // the list of an earlier state.
    for (CQBEventReceiver* pReceiver : std::initializer_list<CQBEventReceiver*> {
             this, m_pDefaultTemplates.get(), m_pTemplates.get(), m_pRubberStamps.get(), m_pReplyNotes.get(), m_pFilterMgr.get(), m_pBookmarkMgr.get(),
             m_pLinkMgr.get(), m_pCalendarMgr.get(), m_pTicklerMgr.get(), m_pSaveLoadMgr.get(), m_pClipboardMgr.get(), m_pFolderMgr.get(), m_pContextMgr.get(),
             m_pNumberMgr.get(), m_pViewDataMgr.get(), m_pUndoMgr.get()})
        AddReceiver(pReceiver);
    CQBXGlobal::AddQBX(this);
    // Ownership and use are kept in two members: m_pOwnMailAccounts holds the collection,
    // m_pMailAccounts is the plain pointer that GetDefaultAccount reads and that may be null.
    m_pOwnMailAccounts = std::make_unique<CQBXMailAccountCollection>();
    m_pOwnMailAccounts->SetOwner(this);
    m_pMailAccounts = m_pOwnMailAccounts.get();
}

// The order matters. Receivers leave first, then the undo data goes, then the root, which still
// needs the deletion manager; that manager goes next, and the items left in the map come last.
CQBX::~CQBX()
{
    _brtrace_("CQBX::~CQBX(\n");
    RemoveReceiver(this);
    if (m_pDeletionMgr)
        RemoveReceiver(m_pDeletionMgr.get());
    // These managers stop listening before the root is taken out. The templates, stamps, reply
    // notes, filters, reminders, contexts, numbers and view data managers are not in this list and
    // still hear the removal.
    for (CQBEventReceiver* pReceiver : std::initializer_list<CQBEventReceiver*> {
             m_pDefaultTemplates.get(), m_pBookmarkMgr.get(), m_pLinkMgr.get(), m_pCalendarMgr.get(), m_pSaveLoadMgr.get(), m_pClipboardMgr.get(),
             m_pFolderMgr.get(), m_pUndoMgr.get()})
        RemoveReceiver(pReceiver);
    _brtrace_("A\n");
    m_pUndoMgr->ClearAll();
    _brtrace_("B\n");
    // When the whole application closes, the tree is not taken apart item by item; the loop over
    // the map at the end deletes it.
    if (!m_bAppClosing) {
        try {
            SetRootElement(nullptr, true);
        } catch (const CQBXException& e) {
            // The exception is reported here and goes no further, since one that leaves a
            // destructor ends the program.
            e.ReportError(nullptr, "Closing the document", false);
        }
    }
    _brtrace_("C\n");
    CQBXGlobal::RemoveQBX(this);
    _brtrace_("D\n");
    // The plain pointer is cleared before the collection it points to is destroyed.
    m_pMailAccounts = nullptr;
    m_pOwnMailAccounts.reset();
    _brtrace_("E\n");
    m_pDeletionMgr.reset();
    _brtrace_("F\n");
    // Whatever items remain (the tree when the application is closing, items
    // never placed or taken out and kept) go with the document, silently.
    m_pRootElement = nullptr;
    // A set is needed because ReplaceNodeID leaves an item in the map under its old identifier as
    // well as its new one. Without it such an item would be deleted twice. Gathering first also
    // keeps the map unchanged while it is walked.
    std::set<CNode*> remaining;
    m_NodeMap.ForEach([&remaining](const CQBXID&, CNode* pNode) { remaining.insert(pNode); });
    for (CNode* pNode : remaining)
        delete pNode;
}

void CQBX::RecoverDataOnLoading(bool bRecover)
{
    m_pSaveLoadMgr->SetRecoverDataOnLoading(bRecover);
}

CCalendarNode* CQBX::GetMainCalendar()
{
    return m_pCalendarMgr->GetMainCalendar();
}

void CQBX::SetDeletionMgr(std::unique_ptr<CDeletionMgr> pDeletionMgr)
{
    // The old manager has to leave the receivers before the assignment below destroys it, or the
    // next event would reach a dead object. Passing null leaves the document without a manager,
    // and the deleting methods then raise.
    if (m_pDeletionMgr)
        RemoveReceiver(m_pDeletionMgr.get());
    m_pDeletionMgr = std::move(pDeletionMgr);
    if (m_pDeletionMgr) {
        m_pDeletionMgr->SetQBX(this);
        AddReceiver(m_pDeletionMgr.get());
    }
}

void CQBX::SetReadOnlyMode(bool bReadOnly)
{
    // Only the read-only bit is changed; the other bits of the state word are carried over.
    std::uint32_t word = m_pState->GetWord();
    m_pState->SetWord(bReadOnly ? (word | State::kReadOnly) : (word & ~State::kReadOnly));
}

// --- Temporary folders ---------------------------------------------------------

namespace {

constexpr char kAttachmentsStem[] = "Attachments-";

// The process that a per-process attachment folder's name names.
pid_t OwnerOf(const std::string& name)
{
    // Zero stands for a name that belongs to no process: another stem, nothing after the stem, or
    // a name that is too long. Callers compare the result with getpid, which is never zero.
    if (name.rfind(kAttachmentsStem, 0) != 0 || name.size() == std::strlen(kAttachmentsStem) || name.size() > 30)
        return 0;
    pid_t pid = 0;
    for (size_t i = std::strlen(kAttachmentsStem); i < name.size(); ++i) {
        // One character that is not a digit disqualifies the whole name: "Attachments-4711" gives
        // 4711, but "Attachments-47a" gives 0 and not 47.
        if (name[i] < '0' || name[i] > '9')
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

// The path is worked out once, by the initializer of a function-local static, which the language
// runs a single time even when several threads call at once. Later calls only return the stored
// text.
std::string CQBX::GetDefaultTempAttachmentsFolder()
{
    // The files items unpack while they are open stay private to the user
    // and to this process: emptied when their file closes, removed when
    // the process ends, and taken away at the next start when it was
    // killed. Made on first use.
    static const std::string* folder = [] {
        std::string path;
        try {
            // Leftovers go before this process makes its own folder. The mode 0700 below keeps
            // other users out of it.
            ClearTempAttachmentsOfEndedProcesses();
            path = xdg::GetPrivateTempFolder() + "/" + kAttachmentsStem + std::to_string(::getpid());
            xdg::MakeFolders(path, 0700);
        } catch (const std::exception&) {
            // The fallback name carries no process number, so OwnerOf gives 0 for it and the exit
            // handler leaves it alone.
            path = xdg::GetDataFolder() + "/TempAttachments";
        }
        // Allocated and not freed, so that the text is still there when the exit handler reads it,
        // whatever order static objects are destroyed in.
        auto* made = new std::string(path);
        std::atexit([] {
            // A child process made by fork inherits this handler but has another number. The
            // comparison keeps its exit from removing the folder that the parent still uses.
            if (OwnerOf(std::filesystem::path(GetDefaultTempAttachmentsFolder()).filename().string()) == ::getpid())
                fsutil::RemoveTree(GetDefaultTempAttachmentsFolder());
        });
        return made;
    }();
    return *folder;
}

// Looks through the private temporary folder for attachment folders whose process has ended. When
// that folder cannot be had there is nothing to look through, and the method returns quietly.
void CQBX::ClearTempAttachmentsOfEndedProcesses()
{
    std::string privateFolder;
    try {
        privateFolder = xdg::GetPrivateTempFolder();
    } catch (const std::exception&) {
        return;
    }
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::vector<std::string> names;
    fs.ListFolder(privateFolder, &names);
    for (const std::string& name : names) {
        const pid_t pid = OwnerOf(name);
        const std::string path = privateFolder + "/" + name;
        fsutil::FileStatus status;
        // Passed over are names that OwnerOf does not recognise, the folder of this process,
        // entries without a readable status, and links. A number of zero must not get as far as
        // kill, where it means the caller's process group and would count as running.
        if (pid <= 0 || pid == ::getpid() || fs.GetStatus(path, false, &status) != 0 ||
            status.type == fsutil::FileType::Link)
            continue;
        // A process of that number that still runs keeps its folder.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        // Signal 0 only asks whether the process exists. Only ESRCH, no such process, leads here;
        // with EPERM the process exists but belongs to someone else, and its folder stays.
        fsutil::RemoveTree(path);
    }
}

// Judges by the last part of the path alone, so the answer does not depend on where the folder
// stands or whether it exists.
bool CQBX::IsPrivateAttachmentFolder(const std::string& folder)
{
    return OwnerOf(std::filesystem::path(folder).filename().string()) == ::getpid();
}

// Lists a folder for ClearTmpFolders. One that is not a directory at this moment is not listed, so
// the call has to come after the folder is made.
void CQBX::ClearTmpFolderOnExit(const std::string& folder)
{
    std::string lower = ToLower(folder);
    for (const std::string& listed : m_TmpFolders) {
        if (ToLower(listed) == lower)
            return;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    // Kept as spelled: the file system tells letter cases apart.
    m_TmpFolders.push_back(folder);
}

// Listing an item folder is not enough to have it removed: ClearTmpFolders takes it only when its
// parent folder was listed through ClearTmpFolderOnExit too.
void CQBX::RegisterTmpItemFolder(const std::string& folder)
{
    if (std::find(m_TmpItemFolders.begin(), m_TmpItemFolders.end(), folder) == m_TmpItemFolders.end())
        m_TmpItemFolders.push_back(folder);
}

// Treats the listed folders in one of two ways. One below the program's own folders is emptied
// whole; in any other, only item folders registered by this document go. A failure is traced and
// the next folder is tried.
void CQBX::ClearTmpFolders()
{
    for (const std::string& folder : m_TmpFolders) {
        try {
            // The private attachment folder lies below a program folder as well, hence the second
            // test: emptying it whole would take files that other open documents of this process
            // unpacked there.
            if (IsProgramFolder(folder) && !IsPrivateAttachmentFolder(folder)) {
                if (int error = EmptyFolder(folder))
                    _brtrace_("Error by removing of temporary folder \"%s\" - \"%s\"", folder.c_str(),
                              std::strerror(error));
                continue;
            }
            // A folder of the user's, or the process's own attachment
            // folder that other documents may share: only the per-item
            // folders this document made there.
            for (const std::string& item : m_TmpItemFolders) {
                std::filesystem::path p(item);
                // The item folder must stand directly in the listed folder and bear a braced
                // identifier as its name. With /work listed, a registered /work/{...} can go,
                // while /work/letters and /work/sub/{...} stay.
                if (p.parent_path() != std::filesystem::path(folder) || !IsBracedIdentifier(p.filename().string()))
                    continue;
                // A link is left where it is, so that nothing is deleted by way of it in some
                // other place.
                if (std::filesystem::is_symlink(p))
                    continue;
                if (int error = fsutil::RemoveTree(item))
                    _brtrace_("Error by removing of temporary folder \"%s\" - \"%s\"", item.c_str(),
                              std::strerror(error));
            }
        } catch (const std::exception& e) {
            _brtrace_("Error by removing of temporary folder \"%s\" - \"%s\"", folder.c_str(), e.what());
        }
    }
    // Both lists are emptied even after failures, so a second call does nothing until folders are
    // registered again.
    m_TmpFolders.clear();
    m_TmpItemFolders.clear();
}

CQBXMailAccount* CQBX::GetDefaultAccount() const
{
    return m_pMailAccounts ? m_pMailAccounts->GetDefaultAccount() : nullptr;
}

// --- Clearing ----------------------------------------------------------------

void CQBX::Clear()
{
    // While the application is closing the tree is left as it is; the destructor then deletes the
    // items.
    if (!m_bAppClosing)
        SetRootElement(nullptr, true);
}

// --- The factory -------------------------------------------------------------------

CNode* CQBX::CreateNodeObjectRaw(NODETYPE type, const CQBXID& id)
{
    // The bare factory: the item gets its class, its document and its final construction, but is
    // not entered in the map and not announced. The caller does both where they are wanted. A type
    // outside the range raises before anything is made.
    corestore::RaiseUnless(type >= 1 && type <= NT_LASTTYPE, "false", "Unknown element type", kSource);
    // An old topic is made as an ordinary topic, so the check at the end has to compare with the
    // type really made and not with the type asked for.
    NODETYPE made = type == NT_OLD_TOPIC ? NT_TOPIC : type;
    // The item is made under its identifier: one from a file is not drawn
    // anew and replaced.
    std::unique_ptr<CNode> pNode;
    // One class serves all the database field types, so the exact type is set after construction.
    if (IsDBFieldType(type)) {
        auto pField = std::make_unique<CDBField>(id);
        pField->SetNodeType(type);
        pNode = std::move(pField);
    } else {
        switch (type) {
        case NT_TOPIC:
        case NT_OLD_TOPIC: pNode = std::make_unique<CTopicNode>(id); break;
        case NT_FILE: pNode = std::make_unique<CFileNode>(id); break;
        case NT_NOTE: pNode = std::make_unique<CNoteNode>(id); break;
        case NT_DIVIDER: pNode = std::make_unique<CDividerNode>(id); break;
        case NT_DELIVERY: pNode = std::make_unique<CDeliveryNode>(id); break;
        case NT_GROUP_DELIVERY: pNode = std::make_unique<CGroupDeliveryNode>(id); break;
        case NT_EMAIL_FILTER: pNode = std::make_unique<CEmailFilterNode>(id); break;
        case NT_EMAIL:
        case NT_EMAIL_10:
        case NT_EMAIL_11:
            // A new message gets the body of its kind; one loaded takes it from its data.
            pNode = id.IsNull() ? std::make_unique<CEmailNode>(type) : std::make_unique<CEmailNode>(type, id);
            break;
        case NT_CALENDAR: pNode = std::make_unique<CCalendarNode>(id); break;
        case NT_CALENDAR_TOPIC: pNode = std::make_unique<CCalendarTopicNode>(id); break;
        case NT_CALENDAR_TASK: pNode = std::make_unique<CCalendarTaskNode>(id); break;
        case NT_DB_RECORD: pNode = std::make_unique<CDBRecordNode>(id); break;
        case NT_DATABASE: pNode = std::make_unique<CDataBaseNode>(id); break;
        case NT_FORM: pNode = std::make_unique<CFormNode>(id); break;
        case NT_HTML_NOTE: pNode = std::make_unique<CHTMLNoteNode>(id); break;
        case NT_RECYCLE: pNode = std::make_unique<CRecycleBinNode>(id); break;
        case NT_WEB_PAGE: pNode = std::make_unique<CWebPageNode>(id); break;
        case NT_IMAGE: pNode = std::make_unique<CImageNode>(id); break;
        case NT_ATTACHMENT: pNode = std::make_unique<CAttachmentNode>(id); break;
        case NT_FOLDER_LINK: pNode = std::make_unique<CFolderLinkNode>(id); break;
        case NT_FILE_MANAGER: pNode = std::make_unique<CFileManagerNode>(id); break;
        case NT_FILE_LINK: pNode = std::make_unique<CFileLinkNode>(id); break;
        case NT_REPORT: pNode = std::make_unique<CReportNode>(id); break;
        case NT_OLE: pNode = std::make_unique<COleNode>(id); break;
        // Shortcuts are made by their own code; one read from a file is made here.
        case NT_SHORTCUT: pNode = std::make_unique<CShortcutNode>(id); break;
        case NT_ROOT: pNode = std::make_unique<CQBXMainNode>(id); break;
        case NT_GRID_HEADER: pNode = std::make_unique<CGridHeaderNode>(id); break;
        case NT_TRANSPORTER: pNode = std::make_unique<CTransporterNode>(id); break;
        case NT_INBOX: pNode = std::make_unique<CInboxNode>(id); break;
        case NT_SENT_ITEMS: pNode = std::make_unique<CSentItemsNode>(id); break;
        case NT_LOCAL_MAIL: pNode = std::make_unique<CLocalMailNode>(id); break;
        // Reached by a number that lies within the range but has neither a case here nor a field
        // type.
        default: corestore::Raise("false", "Unknown element type", kSource, __LINE__);
        }
    }
    // Catches a class whose constructor sets another type than its case promises. The unique_ptr
    // still owns the item here, so a raise frees it.
    corestore::RaiseUnless(pNode->GetNodeType() == made,
                           "pNode->GetNodeType()==NodeType", "Wrong element type", kSource);
    // The document is set first, so that FinalConstract can already reach it.
    pNode->SetQBX(this);
    pNode->FinalConstract();
    // From here the caller owns the item. Once EnterInMap has listed it, the destructor of the
    // document will delete it if nobody does so earlier.
    return pNode.release();
}

// GetNodeByID finds only what is entered here, under the identifier the item has at this moment.
// Changing the identifier later needs the map changed too, as ReplaceNodeID and SwapNodeID do.
void CQBX::EnterInMap(CNode* pNode)
{
    m_NodeMap.SetAt(pNode->GetID(), pNode);
}

CNode* CQBX::CreateNodeObject(NODETYPE type, const CQBXID& id)
{
    CNode* pNode = CreateNodeObjectRaw(type, id);
    EnterInMap(pNode);
    return pNode;
}

// There are two ways to use a source. One of the same type is duplicated with its whole tree; one
// of another type fills a new, empty item if the two kinds allow it. No creation event is opened
// here; CreateNode wraps this method in one.
CNode* CQBX::CreateNodeObject(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions)
{
    NODETYPE made = type == NT_OLD_TOPIC ? NT_TOPIC : type;
    if (pSource && pSource->GetNodeType() == made) {
        CNode* pCopy = nullptr;
        {
            // The hold covers the duplicating only and has ended by the time the template stamps
            // are processed.
            corestore::CTempListHold hold;
            pCopy = pSource->DuplicateTree(nullptr, nullptr);
        }
        if (auto* pElement = dynamic_cast<CElement*>(pCopy))
            pElement->ProcessTemplateStamps();
        return pCopy;
    }
    CNode* pElement = CreateNodeObjectRaw(type, CQBXID());
    corestore::RaiseUnless(pElement != nullptr, "pElement!=NULL", kSource);
    EnterInMap(pElement);
    // A source that cannot fill this type is no failure: the caller gets the new item empty. Null
    // comes back only when the filling was tried and refused, and the item is gone by then.
    if (pSource && CanFillNodeFrom(made, pSource) != FT_NONE) {
        if (!FillNewNodeOrDiscard(pElement, pSource, pOptions))
            return nullptr;
        DuplicateManagerProperties(*pSource, *pElement, pOptions);
    }
    return pElement;
}

// Leaves either a filled item or none. After false or an exception the pointer is dead and must
// not be used; the item has left the map as well.
bool CQBX::FillNewNodeOrDiscard(CNode* pNode, const CNode* pSource, const CCopyingNodesOptions* pOptions)
{
    bool bFilled = false;
    try {
        bFilled = FillNode(pNode, pSource, pOptions);
    } catch (...) {
        DiscardNewNode(pNode);
        throw;
    }
    if (!bFilled)
        DiscardNewNode(pNode);
    return bFilled;
}

CNode* CQBX::CreateNodeObject(NODETYPE type, bool bWithDefaultTemplate)
{
    if (!bWithDefaultTemplate)
        return CreateNodeObject(type, nullptr, nullptr);
    CDefaultTemplates defaults = *m_pDefaultTemplates;
    CQBXID templateID = defaults.GetTemplateID(type);
    // No template is set for this type, so a plain item is made. The same happens below when the
    // template's item is not found, because a null source also means an empty item.
    if (templateID.IsNull())
        return CreateNodeObject(type, nullptr, nullptr);
    CNode* pTemplate = GetNodeByID(templateID, m_pRootElement != nullptr, false);
    return CreateNodeObject(type, pTemplate, nullptr);
}

CNode* CQBX::CreateNode(NODETYPE type, bool bWithDefaultTemplate)
{
    // The event opens with an empty payload because the item does not exist yet. SetNode has to
    // come before the scope closes, so that the end of the event names the item.
    CQBEvent event(this, CQBEvent::ET_NODE_CREATED, std::make_unique<CQBEvNode>(), false, true);
    CNode* pNode = CreateNodeObject(type, bWithDefaultTemplate);
    static_cast<CQBEvNode*>(event.GetObj())->SetNode(pNode);
    return pNode;
}

// Makes an item under an identifier the caller gives. There is no test here whether that
// identifier is taken; CreateNodeIfFree makes it.
CNode* CQBX::CreateNode(NODETYPE type, const CQBXID& id)
{
    CQBEvent event(this, CQBEvent::ET_NODE_CREATED, std::make_unique<CQBEvNode>(), false, true);
    CNode* pNode = CreateNodeObjectRaw(type, id);
    EnterInMap(pNode);
    static_cast<CQBEvNode*>(event.GetObj())->SetNode(pNode);
    return pNode;
}

// Tests for the identifier and reserves it in one step. A taken identifier gives null, with no
// event opened and no item made.
CNode* CQBX::CreateNodeIfFree(NODETYPE type, const CQBXID& id, bool bAnnounce)
{
    const std::size_t nSlot = m_NodeMap.Claim(id);
    if (nSlot == CNodeMap::kNoSlot)
        return nullptr;
    // The scope starts without an event, so an unannounced creation takes the same path;
    // event.Get() is then null further down.
    corestore::CEventScope event;
    if (bAnnounce)
        event.Open(this, CQBEvent::ET_NODE_CREATED, std::make_unique<CQBEvNode>());
    CNode* pNode = nullptr;
    try {
        pNode = CreateNodeObjectRaw(type, id);
    } catch (...) {
        // The claimed slot has no item yet. Left behind, it would keep the identifier taken, and a
        // later attempt would find it in use.
        m_NodeMap.RemoveKey(id);
        throw;
    }
    // Fill uses the slot number that Claim gave instead of looking the identifier up again.
    m_NodeMap.Fill(id, pNode, nSlot);
    if (event.Get())
        static_cast<CQBEvNode*>(event.Get()->GetObj())->SetNode(pNode);
    return pNode;
}

CNode* CQBX::CreateUnplacedNode(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions)
{
    // Nobody hears of the item, nor of what its making makes for it (a
    // form's fields and records).
    CEventHush hush(*this);
    // This goes to the bare factory and not to CreateNode, which would open a creation event.
    CNode* pNode = CreateNodeObjectRaw(type, CQBXID());
    corestore::RaiseUnless(pNode != nullptr, "pElement!=NULL", kSource);
    EnterInMap(pNode);
    // Quiet from its first change on: the fill from the source is one.
    m_Unplaced.push_back(pNode);
    // A refused fill ends in DiscardNewNode, which also takes the item out of m_Unplaced, so no
    // dead pointer stays in that list.
    if (pSource && CanFillNodeFrom(type, pSource) != FT_NONE && !FillNewNodeOrDiscard(pNode, pSource, pOptions))
        return nullptr;
    return pNode;
}

CNode* CQBX::CreateNode(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions)
{
    // The payload is added only after the item exists, since its constructor takes the item.
    CQBEvent event(this, CQBEvent::ET_NODE_CREATED, nullptr, false, true);
    CNode* pNode = CreateNodeObject(type, pSource, pOptions);
    event.SetObj(std::make_unique<CQBEvNode>(pNode));
    return pNode;
}

// --- Finding -----------------------------------------------------------------------

void CQBX::TraceMissing(const CQBXID& id) const
{
    _brtrace_("GetNodeByID==NULL, id=%s\n", id.GetIDString().c_str());
    _brassert_("pNode != NULL", kSource, __LINE__);
}

bool CQBX::InTree(const CNode* pNode) const
{
    // Without a root there is no tree to be outside of, so each item counts as inside. Lookups
    // limited to the tree therefore work before the root is set.
    return !m_pRootElement || pNode->IsSelfOrDescendantOf(m_pRootElement);
}

// Two different misses give null. An identifier that is not in the map is traced unless bSilent is
// set; an item that exists but stands outside the tree is never traced.
CNode* CQBX::GetNodeByID(const CQBXID& id, bool bInTreeOnly, bool bSilent) const
{
    CNode* pNode = m_NodeMap.Lookup(id);
    if (!pNode) {
        if (!bSilent)
            TraceMissing(id);
        return nullptr;
    }
    if (bInTreeOnly && !InTree(pNode))
        return nullptr;
    return pNode;
}

void CQBX::ClearFilters()
{
    // Collects the filters that the contexts name, so the filter manager is told which ones are in
    // use. A set drops the repeats when several contexts share one filter.
    std::set<CQBXID> used;
    for (int i = 0; i < m_pContextMgr->GetContextCount(); ++i)
        used.insert(m_pContextMgr->GetContext(i)->GetFilterID());
    m_pFilterMgr->ClearFilters(used);
}

// Looks only for the target of the path in the map. Whether the item stands in the tree, or the
// steps leading to it are right, is not tested.
bool CQBX::PathExists(const CNodePath& path) const
{
    return m_NodeMap.Lookup(path.GetTargetNodeID()) != nullptr;
}

// Makes the root on first demand. A call that seems only to ask, such as GetInbox on an empty
// document, can therefore create an item and send events.
CElement* CQBX::GetRootElement()
{
    if (!m_pRootElement) {
        CNode* pMain = CreateNode(NT_ROOT, false);
        SetRootElement(pMain, true);
    }
    return m_pRootElement;
}

// The kept list can name reports that are outside the tree or in the recycle bin. Both are left
// out of the result, and the kept list itself is not changed.
void CQBX::GetReportNodeIDs(CNodeIDList& out) const
{
    out.clear();
    for (const CQBXID& id : m_ReportItems) {
        CNode* pNode = GetNodeByID(id, true, false);
        if (!pNode)
            continue;
        auto* pElement = dynamic_cast<CElement*>(pNode);
        if (!pElement) {
            _brassert_("pElement", kSource, __LINE__);
            continue;
        }
        if (!pElement->IsInRecycleBin())
            out.push_back(id);
    }
}

// --- Deleting ----------------------------------------------------------------------

bool CQBX::DeleteNode(CQBXID id, bool bSave, bool bNoRecycleBin, Undo::UndoAction action)
{
    // Each deleting method in this group makes this test, because the constructor does not supply
    // a deletion manager. SetDeletionMgr has to have been called.
    corestore::RaiseUnless(m_pDeletionMgr != nullptr, "NULL != pDeletionMgr", kSource);
    return m_pDeletionMgr->DeleteNode(id, bSave, bNoRecycleBin, action);
}

bool CQBX::DeleteNodes(CNodeVector* pNodes, bool bSave, bool bNoRecycleBin, Undo::UndoAction action,
                       bool bTraceFailure)
{
    corestore::RaiseUnless(m_pDeletionMgr != nullptr, "NULL != pDeletionMgr", kSource);
    bool bOk = m_pDeletionMgr->DeleteNodes(pNodes, bSave, bNoRecycleBin, action);
    if (!bOk && bTraceFailure)
        _brtrace_("0 ");
    return bOk;
}

void CQBX::ReleaseChildren(CNode* pNode)
{
    corestore::RaiseUnless(m_pDeletionMgr != nullptr, "NULL != pDeletionMgr", kSource);
    m_pDeletionMgr->ReleaseChildren(pNode);
}

bool CQBX::DeleteNodeRaw(CNode* pNode, bool bSave, bool bRecursive)
{
    corestore::RaiseUnless(m_pDeletionMgr != nullptr, "NULL != pDeletionMgr", kSource);
    return m_pDeletionMgr->DeleteNodeRaw(pNode, bSave, bRecursive);
}

// Deletes one item after taking out the map entries that lead to it, under its own identifier and
// its aliases. Descendants are not followed; DiscardNewNode does that.
void CQBX::DeleteNodeObject(CNode* pNode)
{
    if (!pNode)
        return;
    m_NodeMap.RemoveKey(pNode->GetID(), pNode);
    // Hardly any item has an alias; a close asks for every item.
    if (!m_Aliases.empty()) {
        auto range = m_Aliases.equal_range(pNode);
        for (auto it = range.first; it != range.second; ++it) {
            // An old identifier may since have been given to another item. Its entry is removed
            // only while it still leads to the item being deleted.
            if (m_NodeMap.Lookup(it->second) == pNode)
                m_NodeMap.RemoveKey(it->second);
        }
        m_Aliases.erase(range.first, range.second);
    }
    delete pNode;
}

// Throws away an item that was made but is not wanted, with all that was made below it. It works
// in three steps: gather the descendants, empty the collections, then delete.
void CQBX::DiscardNewNode(CNode* pNode)
{
    if (!pNode)
        return;
    m_Unplaced.erase(std::remove(m_Unplaced.begin(), m_Unplaced.end(), pNode), m_Unplaced.end());
    // Collections do not own their items: every descendant (a form's fields
    // and records too) is deleted here, children before their parents, or
    // a form made to print each record of a database would leave its
    // fields, each with a copy of all the database's values, behind.
    std::vector<CNode*> below;
    // An item met through more than one collection is taken up once, which keeps it from being
    // deleted twice and lets the walk end.
    std::unordered_set<const CNode*> seen {pNode};
    std::vector<CNode*> pending {pNode};
    while (!pending.empty()) {
        CNode* p = pending.back();
        pending.pop_back();
        // Parents enter the list before their children. For F holding A and B, with A1 below A,
        // the list becomes A, B, A1, so walking it backwards deletes A1, B, A and F last.
        for (int i = 0; i < p->GetChildrenAllCount(); ++i) {
            CNode* pChild = p->GetNodeAll(i);
            if (!pChild || !seen.insert(pChild).second)
                continue;
            pending.push_back(pChild);
            below.push_back(pChild);
        }
    }
    // All collections are emptied before the first delete, so that none of them still names an
    // item that is already gone.
    for (CNode* p : below) {
        for (unsigned c = 0; c < p->GetNumOfChildrenCollections(); ++c)
            p->GetChildren(c).ForgetAll();
    }
    for (unsigned c = 0; c < pNode->GetNumOfChildrenCollections(); ++c)
        pNode->GetChildren(c).ForgetAll();
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        DeleteNodeObject(*it);
    DeleteNodeObject(pNode);
}

// Deletes the object and leaves the map untouched. ConvertNode needs this, since the identifier
// already belongs to the new item by then.
void CQBX::DeleteNodeObjectRaw(CNode* pNode)
{
    delete pNode;
}

// Takes an item out of its parent without deleting it: the object stays in the map. An unknown
// identifier raises, and false means that the parent refused.
bool CQBX::RemoveNode(CQBXID id, bool bKeepChildren)
{
    CNode* pNode = GetNodeByID(id, false, false);
    corestore::RaiseUnless(pNode != nullptr, "pNode!=nullptr", kSource);
    if (CNode* pParent = pNode->GetParent()) {
        // An item taken out and kept for undo (a cut, an undone insertion) is
        // not deleted: its streams leave the file with the next save, as a
        // deleted item's do, unless it comes back before.
        std::shared_ptr<CSaveLoad> pFile = GetSaveLoadManager().GetSaveLoad(pParent, false);
        if (!pParent->RemoveChild(pNode))
            return false;
        // Done only after the parent has let go of the item, so a refused removal leaves the
        // streams in the file.
        if (pFile)
            pFile->DeleteStreams(*pNode);
        return true;
    }
    // bKeepChildren is looked at only for an item without a parent. One with a parent was handled
    // above and keeps its children in either case.
    if (!bKeepChildren) {
        for (unsigned c = 0; c < pNode->GetNumOfChildrenCollections(); ++c)
            pNode->GetChildren(c).RemoveAll();
    }
    return true;
}

// --- Root element --------------------------------------------------------------------

void CQBX::SetRootElement(CNode* pNode, bool bDeleteOld)
{
    corestore::RaiseUnless(!pNode || pNode->GetNodeType() == NT_ROOT,
                           "pNode==NULL || pNode->GetNodeType()==NT_ROOT", kSource);
    // The old root is remembered here because the member is cleared before the old root can be
    // deleted.
    CElement* pOld = m_pRootElement;
    if (pOld) {
        // The event spans the change: it opens while the old root is still in place and closes
        // when it is gone. The inner scope ends it before the insertion event for the new root
        // opens.
        CQBEvent event(this, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvNode>(pOld), false, true);
        m_pRootElement = nullptr;
    }
    if (pNode) {
        CQBEvent event(this, CQBEvent::ET_NODE_INSERTED, std::make_unique<CQBEvNode>(pNode, pNode), false, true);
        // The type was checked at the top, so the cast down to an element holds.
        m_pRootElement = static_cast<CElement*>(pNode);
    }
    // The old root goes last, when the new one is in place, and bypasses the recycle bin. It is
    // deleted by identifier, so it has to be in the map.
    if (pOld && bDeleteOld)
        DeleteNode(pOld->GetID(), true, true, static_cast<Undo::UndoAction>(0));
}

// --- Special items -------------------------------------------------------------------

void CQBX::SetSpecialNode(CQBXID& remembered, const CNode* pNode)
{
    // Null forgets the item. The next lookup then searches the tree by type.
    remembered = pNode ? pNode->GetID() : CQBXID();
}

// The identifier passed in serves as a cache that mends itself. A remembered item that is missing
// or unsuitable is replaced by one found by type, and when the tree has none the identifier
// becomes null.
CNode* CQBX::GetSpecialNode(CQBXID& remembered, NODETYPE type, bool bExcludeRecycled)
{
    CNode* pNode = nullptr;
    if (!remembered.IsNull()) {
        pNode = GetNodeByID(remembered, true, false);
        auto* pElement = dynamic_cast<CElement*>(pNode);
        if (pNode && bExcludeRecycled && pElement && pElement->IsInRecycleBin())
            pNode = nullptr;
    }
    if (!pNode) {
        pNode = GetRootElement()->FindNodeByType(type, bExcludeRecycled, false);
        if (!pNode) {
            remembered.SetNull();
            return nullptr;
        }
    }
    // This also covers the remembered item: an identifier set to an item of another kind raises
    // here instead of being searched for anew.
    corestore::RaiseUnless(pNode->GetNodeType() == type, "nt == pNode->GetNodeType()", kSource);
    remembered = pNode->GetID();
    return pNode;
}

// Works like GetSpecialNode, but always turns down a remembered item in the recycle bin and is
// stricter about where a newly found one may stand.
CNode* CQBX::GetSpecialMailNode(CQBXID& remembered, NODETYPE type)
{
    CNode* pNode = nullptr;
    if (!remembered.IsNull()) {
        pNode = GetNodeByID(remembered, true, false);
        auto* pElement = dynamic_cast<CElement*>(pNode);
        if (pNode && pElement && pElement->IsInRecycleBin())
            pNode = nullptr;
    }
    if (!pNode) {
        CNodeVector found;
        GetRootElement()->GetNodes(type, found, true);
        for (CNode* pCandidate : found) {
            // An inbox or sent items folder below a delivery or an e-mail filter belongs to that
            // item and not to the document. The first candidate outside both is taken.
            if (!pCandidate->FindParentByType(NT_DELIVERY) && !pCandidate->FindParentByType(NT_EMAIL_FILTER)) {
                pNode = pCandidate;
                break;
            }
        }
        if (!pNode) {
            remembered.SetNull();
            return nullptr;
        }
    }
    corestore::RaiseUnless(pNode->GetNodeType() == type, "nt == pNode->GetNodeType()", kSource);
    remembered = pNode->GetID();
    return pNode;
}

CInboxNode* CQBX::GetInbox(bool)
{
    return static_cast<CInboxNode*>(GetSpecialMailNode(m_InboxID, NT_INBOX));
}

CSentItemsNode* CQBX::GetSentItems(bool)
{
    return static_cast<CSentItemsNode*>(GetSpecialMailNode(m_SentItemsID, NT_SENT_ITEMS));
}

CTransporterNode* CQBX::GetTransporter(bool bExcludeRecycled)
{
    return static_cast<CTransporterNode*>(GetSpecialNode(m_TransporterID, NT_TRANSPORTER, bExcludeRecycled));
}

void CQBX::SetInbox(const CInboxNode* pNode)
{
    SetSpecialNode(m_InboxID, pNode);
}

void CQBX::SetSentItems(const CSentItemsNode* pNode)
{
    SetSpecialNode(m_SentItemsID, pNode);
}

void CQBX::SetTransporter(const CTransporterNode* pNode)
{
    SetSpecialNode(m_TransporterID, pNode);
}

// Tries three sources in turn: the calendar the manager has as its main one, the first calendar in
// its list, which then becomes the main one, and a new calendar if bCreate allows it.
CCalendarNode* CQBX::GetMainCalendar(bool bCreate)
{
    if (CCalendarNode* pMain = m_pCalendarMgr->GetMainCalendar())
        return pMain;
    std::vector<CCalendarNode*> calendars;
    m_pCalendarMgr->GetCalendarList(calendars);
    if (!calendars.empty()) {
        CCalendarNode* pMainCalendar = calendars.front();
        if (!pMainCalendar) {
            _brassert_("pMainCalendar", kSource, __LINE__);
            return nullptr;
        }
        SetMainCalendar(pMainCalendar->GetID());
        return pMainCalendar;
    }
    if (!bCreate)
        return nullptr;
    auto* pMainCalendar = dynamic_cast<CCalendarNode*>(CreateNode(NT_CALENDAR, true));
    if (!pMainCalendar) {
        _brassert_("pMainCalendar", kSource, __LINE__);
        return nullptr;
    }
    pMainCalendar->SetCaption("Main Calendar");
    // Inserting has to come before SetMainCalendar. That method accepts only a calendar that
    // stands in the tree and would otherwise set a null identifier.
    GetRootElement()->InsertNode(0, pMainCalendar, 0);
    SetMainCalendar(pMainCalendar->GetID());
    return pMainCalendar;
}

void CQBX::SetMainCalendar(CQBXID id)
{
    // An identifier that is unknown, lies outside the tree or names something other than a
    // calendar clears the main calendar and raises no error.
    CNode* pNode = GetNodeByID(id, true, true);
    m_pCalendarMgr->SetMainCalendar(pNode && pNode->GetNodeType() == NT_CALENDAR ? id : CQBXID());
}

// A remembered topic counts only while it stands in the tree. If it was taken out, a new one is
// made when bCreate is set, and its identifier replaces the old one.
CElement* CQBX::GetTicklersNode(bool bCreate)
{
    if (!m_TicklersID.IsNull()) {
        if (auto* pElement = dynamic_cast<CElement*>(GetNodeByID(m_TicklersID, true, true)))
            return pElement;
    }
    if (!bCreate)
        return nullptr;
    auto* pTopic = dynamic_cast<CElement*>(CreateNode(NT_TOPIC, false));
    if (!pTopic)
        return nullptr;
    pTopic->SetCaption("Tickler Topic");
    m_TicklersID = pTopic->GetID();
    GetRootElement()->InsertNode(0, pTopic, 0);
    return pTopic;
}

// This version never creates the topic. A remembered identifier that is no longer in the map is
// traced, unlike in the version above.
CElement* CQBX::GetTicklersNode() const
{
    if (m_TicklersID.IsNull())
        return nullptr;
    return dynamic_cast<CElement*>(GetNodeByID(m_TicklersID, true, false));
}

// Returns true only when the remembered topic has changed. The same identifier again gives false,
// and so does one that is not in the map.
bool CQBX::SetTicklersNode(CQBXID id)
{
    if (id == m_TicklersID)
        return false;
    if (!m_TicklersID.IsNull())
        m_pTicklerMgr->SetDirtyClosestFile(m_TicklersID);
    if (!m_NodeMap.Lookup(id))
        return false;
    m_TicklersID = id;
    m_pTicklerMgr->SetDirtyClosestFile(id);
    return true;
}

bool CQBX::MoveNodeToTicklersNode(const CQBXID& id)
{
    CElement* pTicklers = GetTicklersNode(true);
    if (!pTicklers) {
        _brassert_("pTicklers", kSource, __LINE__);
        return false;
    }
    CNode* pNode = GetNodeByID(id, true, true);
    if (!pNode) {
        _brassert_("pNode != NULL", kSource, __LINE__);
        return false;
    }
    if (pTicklers->CanAcceptNode(pNode))
        return false;
    return pTicklers->AcceptNodeFrom(0, pNode, DROPEFFECT_MOVE, nullptr) != nullptr;
}

// --- Duplicating, converting, identifiers ------------------------------------

FillingType CQBX::CanFillNodeFrom(NODETYPE type, const CNode* pSource)
{
    // The type is that of the item to be filled; its class judges the source through a static
    // function, so no item has to exist yet. FT_NONE means that the source cannot be used.
    corestore::RaiseUnless(type <= NT_LASTTYPE, "type <= NT_LASTTYPE", kSource);
    corestore::RaiseUnless(pSource != nullptr, "NULL != pSource", kSource);
    switch (type) {
    case NT_TOPIC: return CTopicNode::CanFillFrom(*pSource);
    case NT_FILE: return CFileNode::CanFillFrom(*pSource);
    case NT_DELIVERY: return CDeliveryNode::CanFillFrom(*pSource);
    case NT_EMAIL_FILTER: return CEmailFilterNode::CanFillFrom(*pSource);
    case NT_IMAGE: return CImageNode::CanFillFrom(*pSource);
    case NT_ATTACHMENT: return CAttachmentNode::CanFillFrom(*pSource);
    case NT_FORM: return CFormBase::CanFillFrom(*pSource);
    case NT_DB_RECORD: return CDBRecordNode::CanFillFrom(*pSource);
    case NT_DATABASE: return CDataBaseNode::CanFillFrom(*pSource);
    case NT_NOTE: return CNoteNode::CanFillFrom(*pSource);
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return CEmailNode::CanFillFrom(*pSource);
    case NT_LOCAL_MAIL:
        // Local mail cannot be made from another kind yet.
        return FT_NONE;
    case NT_REPORT: return FT_NONE;
    // Kinds without a case, such as calendars or web pages, end in FT_NONE and leave a trace line.
    // Database fields give FT_NONE without one.
    default: break;
    }
    if (IsDBFieldType(type))
        return FT_NONE;
    std::string name;
    // The name is wanted only for the trace, so a type that has none must not turn the answer into
    // an exception.
    try {
        name = GetNodeTypeName(type);
    } catch (const CQBXException&) {
    }
    _brtrace_("CQBX::CanFillNodeFrom - not implemented for %s\n", name.c_str());
    return FT_NONE;
}

bool CQBX::FillNode(CNode* pDestination, const CNode* pSource, const CCopyingNodesOptions* pOptions) const
{
    // A missing item gives false, but an unsuitable pair of kinds raises. Callers therefore ask
    // CanFillNodeFrom first.
    if (!pSource || !pDestination)
        return false;
    corestore::RaiseUnless(CanFillNodeFrom(pDestination->GetNodeType(), pSource) != FT_NONE,
                           "FT_NONE != CanFillNodeFrom(pDestination->GetNodeType(), pSource)", kSource);
    return pDestination->FillFrom(*pSource, pOptions);
}

// Copies a single item through its Duplicate method and then finishes it as the factory would:
// document, final construction, map. CreateTreeDuplicate is the one that copies a tree.
CNode* CQBX::CreateDuplicate(const CNode* pSource, const CCopyingNodesOptions* pOptions)
{
    CNode* pNode = nullptr;
    {
        corestore::CTempListHold hold;
        CQBEvent event(this, CQBEvent::ET_NODE_CREATED, nullptr, false, true);
        pNode = pSource->Duplicate();
        corestore::RaiseUnless(pNode != nullptr, "pNode!=nullptr", kSource);
        pNode->SetQBX(this);
        pNode->FinalConstract();
        EnterInMap(pNode);
        event.SetObj(std::make_unique<CQBEvNode>(pNode));
    }
    // The creation event has closed with the scope above, so what the managers announce about the
    // copy comes after the copy itself is known.
    DuplicateManagerProperties(*pSource, *pNode, pOptions);
    return pNode;
}

CNode* CQBX::CreateTreeDuplicate(const CNode& node, CNodeConversionMap* pMap, const CCopyingNodesOptions* pOptions)
{
    corestore::CTempListHold hold;
    return node.DuplicateTree(pMap, pOptions);
}

CNode* CQBX::CreateNodeFromTemplate(const CNode& templ)
{
    CNode* pCopy = nullptr;
    {
        corestore::CTempListHold hold;
        pCopy = templ.DuplicateTree(nullptr, nullptr);
    }
    if (auto* pElement = dynamic_cast<CElement*>(pCopy))
        pElement->ProcessTemplateStamps();
    return pCopy;
}

bool CQBX::DuplicateManagerProperties(const CNode& source, CNode& copy, const CCopyingNodesOptions* pOptions)
{
    // A copy takes what the managers keep about its source; each manager
    // announces its own change. A copy's path is its identifier, so it
    // need not stand in the tree yet.
    const CQBXID& sourceID = source.GetID();
    const CQBXID& copyID = copy.GetID();
    // The copy must already have its final identifier, since the managers key what they keep by
    // it.
    m_pContextMgr->CreateDuplicates(CNodePath(&copy), CNodePath(&source));
    if (const CQBXContext* pContext = m_pContextMgr->FindDefaultContext(); pContext && pContext->IsFiltering()) {
        CFilterData data;
        CQBFilter* pFilter = m_pFilterMgr->GetFilter(pContext->GetFilterID());
        // The copy joins the filter of the default context only if the source is in it, and it
        // takes over the source's filter data.
        if (pFilter && pFilter->GetFilterData(sourceID, data)) {
            // Adding an item makes a filter manual; the copy joining it must
            // not turn the user's folder view into a manual filter.
            const CQBFilter::FilterType type = pFilter->GetType();
            // Type and membership belong together: the type is read before AddNode and put back
            // after it.
            pFilter->AddNode(copyID, &data);
            pFilter->SetType(type);
        }
    }
    m_pFolderMgr->CreateDuplicates(copyID, sourceID);
    m_pViewDataMgr->CreateDuplicates(copyID, sourceID);
    if (m_pBookmarkMgr->HaveBookmark(sourceID))
        m_pBookmarkMgr->AddBookmark(copyID);
    m_pLinkMgr->CopyLinks(sourceID, copyID);
    if (const CTicklerData* pReminder = m_pTicklerMgr->GetTickler(sourceID)) {
        CTicklerData* pNew = m_pTicklerMgr->CreateTickler(copyID);
        corestore::RaiseUnless(pNew != nullptr, "NULL != pTickler", kSource);
        *pNew = *pReminder;
    }
    NumberType style = ntNone;
    bool bMultiLevel = false;
    char prefix = 0, suffix = 0;
    // The four variables are filled by the manager. Only a source that has a number of its own
    // passes one on.
    if (m_pNumberMgr->GetNumber(sourceID, style, bMultiLevel, prefix, suffix))
        m_pNumberMgr->SetNumber(copyID, style, bMultiLevel, prefix, suffix);
    // Being a template is not copied by default. The options must ask for it, so a copy made from
    // a template is an ordinary item.
    if (pOptions && pOptions->m_bKeepTemplate && m_pTemplates && m_pTemplates->IsTemplate(sourceID))
        m_pTemplates->AddTemplate(copyID);
    return true;
}

// Puts an item of another type in the place of the old one under the same identifier. On success
// the old object is deleted, so pointers to it are dead and only the returned one may be used.
CNode* CQBX::ConvertNode(CNode* pNode, NODETYPE type, QBXNodeConvertor* pConvertor, DWORD flags)
{
    corestore::RaiseUnless(pNode != nullptr, "pNode!=NULL", kSource);
    corestore::RaiseUnless(pConvertor != nullptr, "pConvertor!=NULL", kSource);
    CQBXID id = pNode->GetID();
    // The new item is not entered in the map, where the old one still holds the identifier. If the
    // convertor refuses, the unique_ptr frees the new item and tree and map stay as they were.
    std::unique_ptr<CNode> pNew(CreateNodeObjectRaw(type, id));
    if (!pConvertor->Convert(pNode, pNew.get(), flags))
        return nullptr;
    if (CNode* pParent = pNode->GetParent()) {
        unsigned collection = pParent->ChildrenCollectionIdxByDefault();
        // The new item takes the same position in the parent's default collection, so the order
        // among its siblings is kept.
        int index = pParent->FindIndex(pNode, 0, collection);
        corestore::RaiseUnless(index >= 0, "index >= 0", "Corrupted node collection. Cannot find child index", kSource);
        pParent->GetChildren(collection).ReplaceItem(index, pNew.get());
    }
    CNode* pConverted = pNew.release();
    // The map must lead to the new item before the old one is deleted further down.
    m_NodeMap.RemoveKey(id);
    m_NodeMap.SetAt(id, pConverted);
    // Old names of the item name the new one.
    auto range = m_Aliases.equal_range(pNode);
    // The aliases are copied out first, because erasing the range ends the life of its iterators
    // and the loop below adds entries to the same container.
    std::vector<CQBXID> aliases;
    for (auto it = range.first; it != range.second; ++it)
        aliases.push_back(it->second);
    m_Aliases.erase(range.first, range.second);
    for (const CQBXID& alias : aliases) {
        if (m_NodeMap.Lookup(alias) == pNode) {
            m_NodeMap.RemoveKey(alias);
            m_NodeMap.SetAt(alias, pConverted);
            m_Aliases.emplace(pConverted, alias);
        }
    }
    // The root is also held by pointer, which replacing the map entry does not reach.
    if (m_pRootElement == pNode)
        m_pRootElement = static_cast<CElement*>(pConverted);
    DeleteNodeObjectRaw(pNode);
    return pConverted;
}

// The item gets the new identifier and can still be found by the old one. After changing A to B
// both lookups give the same item, and the alias entry tells DeleteNodeObject to remove A as well.
void CQBX::ReplaceNodeID(const CQBXID& oldID, const CQBXID& newID)
{
    CNode* pNode1 = m_NodeMap.Lookup(oldID);
    if (!pNode1) {
        _brassert_("pNode1", kSource, __LINE__);
        return;
    }
    if (m_NodeMap.Lookup(newID))
        _brassert_("pNode2==nullptr", kSource, __LINE__);
    CQBEvent event(this, CQBEvent::ET_NODE_ID_REPLACED, std::make_unique<CQBEvIDs>(oldID, newID), false, true);
    pNode1->SetID(newID);
    m_NodeMap.SetAt(newID, pNode1);
    m_Aliases.emplace(pNode1, oldID);
}

// Exchanges the identifiers of two items without sending an event. If a led to X and b to Y, then
// b leads to X and a to Y. If either is missing, false comes back and nothing has changed.
bool CQBX::SwapNodeID(const CQBXID& a, const CQBXID& b)
{
    CNode* pNode1 = m_NodeMap.Lookup(a);
    CNode* pNode2 = m_NodeMap.Lookup(b);
    if (!pNode1)
        _brassert_("pNode1", kSource, __LINE__);
    if (!pNode2)
        _brassert_("pNode2", kSource, __LINE__);
    if (!pNode1 || !pNode2)
        return false;
    // The old names of both items stop naming them.
    for (CNode* pNode : {pNode1, pNode2}) {
        auto range = m_Aliases.equal_range(pNode);
        for (auto it = range.first; it != range.second; ++it) {
            // The entries for a and b are spared here because the steps below rewrite them.
            // Another old name, say c, that still leads to one of the two items is removed and
            // finds nothing from then on.
            if (it->second != a && it->second != b && m_NodeMap.Lookup(it->second) == pNode)
                m_NodeMap.RemoveKey(it->second);
        }
        m_Aliases.erase(range.first, range.second);
    }
    // Each entry is removed before it is set again, and each item gets its new identifier before
    // it is entered under it.
    m_NodeMap.RemoveKey(b);
    pNode1->SetID(b);
    m_NodeMap.SetAt(b, pNode1);
    m_NodeMap.RemoveKey(a);
    pNode2->SetID(a);
    m_NodeMap.SetAt(a, pNode2);
    return true;
}

bool CQBX::ReadOnlyAccess(CQBXID id) const
{
    // The mode of the document decides first, before the identifier is looked at. Only when it is
    // off must the identifier name an element in the tree, or the method raises.
    if (IsReadOnlyMode())
        return true;
    CNode* pNode = GetNodeByID(id, true, false);
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    auto* pElement = dynamic_cast<CElement*>(pNode);
    corestore::RaiseUnless(pElement != nullptr, "NULL != pElement", kSource);
    return pElement->GetReadOnly() != nullptr;
}

// --- Selection -----------------------------------------------------------------------

int CSelectionInfo::Have(const CQBXID& id) const
{
    // Gives the position of the identifier in the selection, or -1 when it is not selected.
    auto it = std::find(m_SelectedIDs.begin(), m_SelectedIDs.end(), id);
    return it == m_SelectedIDs.end() ? -1 : static_cast<int>(it - m_SelectedIDs.begin());
}

void CQBX::SetSelectionInfo(CSelectionInfo& info)
{
    // The payload carries the address of the caller's object, so info has to live until the event
    // has closed at the end of this method.
    CQBEvent event(this, CQBEvent::ET_SET_SELECTION, std::make_unique<CQBEvSelection>(&info), false, true);
}

int CQBX::GetSelectionInfo(CSelectionInfo& info)
{
    // The question is put as an event: a receiver that knows the selection writes it into info.
    // Begin and End are called by hand because the result is read within this same scope. If no
    // receiver fills an empty info, the count is 0.
    CQBEvent event(this, CQBEvent::ET_GET_SELECTION, std::make_unique<CQBEvSelection>(&info), true, true);
    event.Begin();
    event.End();
    return static_cast<int>(info.m_SelectedIDs.size());
}

bool CQBX::GetCurrentNodeID(CQBXID& id)
{
    CSelectionInfo info;
    int count = GetSelectionInfo(info);
    // The current position is checked against the list, since there can be a selection without a
    // current item. On false the caller's identifier is left as it was.
    if (count > 0 && info.m_nCurrent >= 0 && info.m_nCurrent < count) {
        id = info.m_SelectedIDs[static_cast<std::size_t>(info.m_nCurrent)];
        return true;
    }
    return false;
}

// --- Receiver and content owner ----------------------------------------------

CNode* CQBX::ReleasedBy(const CQBEvent* pEvent) const
{
    // Any other event gives null, which OnEventBegin takes as nothing to do. The lookup does not
    // ask for a place in the tree and stays silent when the item is gone.
    if (!pEvent || pEvent->GetType() != CQBEvent::ET_TREE_RELEASING)
        return nullptr;
    auto* pTree = dynamic_cast<const CQBEvID*>(pEvent->GetObj());
    return pTree ? GetNodeByID(pTree->GetID(), false, true) : nullptr;
}

void CQBX::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return;
    }
    // The items a closing data file lets go of at once leave the lists; the
    // receivers after this one find them in m_Released.
    if (CNode* pFile = ReleasedBy(pEvent)) {
        // The items the payload gathered are read where they are: a copy
        // would be one more list of them at the peak of a large close.
        std::vector<CNode*>().swap(m_Released);
        // m_pReleased points either to the document's own list or to the one in the payload;
        // receivers read through the pointer and need not know which. OnEventEnd points it back.
        m_pReleased = &m_Released;
        std::vector<CNode*> walk;
        auto* pGathered = dynamic_cast<const CQBEvReleasedTree*>(pEvent->GetObj());
        if (pGathered && !pGathered->GetItems().empty()) {
            m_pReleased = &pGathered->GetItems();
        } else {
            if (auto* pTree = dynamic_cast<const CQBEvTree*>(pEvent->GetObj()))
                m_Released.reserve(pTree->GetTreeSize());
            walk.push_back(pFile);
        }
        // With a gathered list in the payload there is nothing to walk and this loop is skipped.
        // Otherwise it collects the descendants of the file's item, but not that item itself.
        while (!walk.empty()) {
            CNode* pNode = walk.back();
            walk.pop_back();
            for (int i = 0; i < pNode->GetChildrenAllCount(); ++i) {
                if (CNode* pChild = pNode->GetNodeAll(i)) {
                    walk.push_back(pChild);
                    m_Released.push_back(pChild);
                }
            }
        }
        auto below = [pFile](const CNode* pNode) { return pNode && pNode != pFile && pNode->IsSelfOrDescendantOf(pFile); };
        // This has to happen at the beginning of the event, while the items can still be traced up
        // to the file's item. Each list is gone through once, instead of once for every released
        // item.
        m_pDeliveries->remove_if(below);
        m_pEMailContainers->remove_if(below);
        m_ReportItems.remove_if([&](const CQBXID& id) { return below(GetNodeByID(id, false, true)); });
    }
}

void CQBX::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return;
    }
    if (pEvent->GetType() == CQBEvent::ET_TREE_RELEASING) {
        // Swapping with an empty vector gives the memory back, which clear() need not do. The
        // pointer is reset too, because a list in the payload does not outlive the event.
        std::vector<CNode*>().swap(m_Released);
        m_pReleased = &m_Released;
        return;
    }
    if (pEvent->GetType() == CQBEvent::ET_FILE_LOADING) {
        // A data file's items loaded without an event each are announced by
        // the end of its loading: the file's item and everything below it.
        if (const std::vector<CNode*>* pItems = pEvent->ExtractEventSubtree())
            KeepInLists(*pItems, true);
        return;
    }
    // Only insertions and removals go further. They are handled at the end of the event, when the
    // change to the tree has been made.
    bool bInserted = pEvent->GetType() == CQBEvent::ET_NODE_INSERTED;
    if (!bInserted && pEvent->GetType() != CQBEvent::ET_NODE_REMOVED)
        return;
    CQBEvObj* pObj = pEvent->GetObj();
    if (!pObj) {
        _brassert_("pObj!=NULL", kSource, __LINE__);
        return;
    }
    if (pObj->GetType() != CQBEvObj::EOT_NODE) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return;
    }
    if (bInserted)
        KeepInLists(static_cast<CQBEvNode*>(pObj)->GetAllNodes(), false);
    else
        DropFromLists(static_cast<CQBEvNode*>(pObj)->GetAllNodes());
}

// Sorts items into the lists by type. bSkipListed is for the end of a load, where some items may
// already be listed; a single insertion leaves it off and saves building the sets.
void CQBX::KeepInLists(const std::vector<CNode*>& nodes, bool bSkipListed)
{
    // An item a load inserted with its own event is met again at the end of
    // the load: it stands in the lists once.
    std::unordered_set<const CNode*> listed;
    std::unordered_set<CQBXID, CQBXIDHash> reports;
    if (bSkipListed) {
        listed.insert(m_pDeliveries->begin(), m_pDeliveries->end());
        listed.insert(m_pEMailContainers->begin(), m_pEMailContainers->end());
        reports.insert(m_ReportItems.begin(), m_ReportItems.end());
    }
    for (CNode* pNode : nodes) {
        if (!pNode) {
            _brassert_("pNode != NULL", kSource, __LINE__);
            continue;
        }
        NODETYPE type = pNode->GetNodeType();
        // The sets are filled before the loop and not added to in it, so they guard against
        // earlier entries only; the same item must not come twice in nodes. With bSkipListed off
        // they are empty and each item counts as new.
        bool bNew = !listed.count(pNode);
        if (bNew && (type == NT_DELIVERY || type == NT_GROUP_DELIVERY))
            m_pDeliveries->push_back(pNode);
        // A delivery or group delivery stands in both lists, an e-mail filter in this one only.
        // Reports are kept by identifier and not by pointer.
        if (bNew && (type == NT_DELIVERY || type == NT_GROUP_DELIVERY || type == NT_EMAIL_FILTER))
            m_pEMailContainers->push_back(pNode);
        if (type == NT_REPORT && !reports.count(pNode->GetID()))
            m_ReportItems.push_back(pNode->GetID());
    }
}

// Removing an item that is not listed does nothing, so the type needs testing only for reports.
// Each call searches the lists from end to end; a file that closes is handled in OnEventBegin
// instead.
void CQBX::DropFromLists(const std::vector<CNode*>& nodes)
{
    for (CNode* pNode : nodes) {
        if (!pNode) {
            _brassert_("pNode != NULL", kSource, __LINE__);
            continue;
        }
        m_pDeliveries->remove(pNode);
        m_pEMailContainers->remove(pNode);
        if (pNode->GetNodeType() == NT_REPORT)
            m_ReportItems.remove(pNode->GetID());
    }
}

void CQBX::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    // One of the two bits in 0x6 is enough: flags of 0x4 or 0x3 pass, while 0x1 alone is ignored.
    if (notification != QN_NODE_CHANGED || !pNtf || !(pNtf->m_dwFlags & 0x6) || !pNtf->m_pElement)
        return;
    // Items made by CreateUnplacedNode stay quiet as long as they are in the list of unplaced
    // items.
    if (IsUnplacedNode(pNtf->m_pElement))
        return;
    auto pObj = std::make_unique<CQBEvNode>(pNtf->m_pElement);
    // The property list names the content as the one thing changed, so receivers can pass over the
    // event if content does not concern them.
    pObj->GetPropertyList().push_back(EP_CONTENT);
    CQBEvent event(this, CQBEvent::ET_PROPERTY_CHANGED, std::move(pObj), false, true);
}
