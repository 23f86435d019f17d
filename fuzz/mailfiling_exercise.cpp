/*
 * Writes the fuzz bytes to a file, loads them as a message and lets the mailer file it into a new
 * document that holds one delivery and one filter. Afterwards it checks the resulting item and
 * looks at the folders above the data folder for anything that does not belong there. The
 * temporary folders are shared by all calls in the process, while the document, account and
 * options are built anew for each call and the data folder is emptied at the end of a full run.
 */
#include "fuzz/mailfiling_exercise.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "foundation/QBXException.h"
#include "platform/mailwire/mailwire.h"
#include "postoffice/Mailer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// root/a/b/data holds the data file, the mail folders and the items' files;
// anything written into root, a or b climbed out.
struct Folders {
    std::string root;
    std::string data;
};

// Made once, removed at exit (kept in storage that outlives the exit
// handlers).
const Folders& GetFolders()
{
    static const Folders* folders = [] {
        std::string pattern = (fs::temp_directory_path() / "qbx-mailfiling-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new Folders {pattern, pattern + "/a/b/data"};
        fs::create_directories(made->data);
        // The handler calls GetFolders again, which is possible because the static pointer is set
        // by then and its object is never deleted.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(GetFolders().root, ignored);
        });
        return made;
    }();
    return *folders;
}

// An empty folder passes as well. A folder that cannot be opened skips the loop and gives false
// through ec.
bool OnlyChild(const fs::path& folder, const std::string& child)
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != child)
            return false;
    return !ec;
}

// T must be the class that CreateNode makes for the given type, because the result of the cast is
// used at once. The item goes directly below the file item, the root that InTree is later asked
// about.
template <class T>
T* Add(CDataFileDocument& file, NODETYPE type, const std::string& caption)
{
    auto* pItem = dynamic_cast<T*>(file.GetDocument().CreateNode(type, true));
    pItem->SetCaption(caption);
    file.GetFileItem()->AddNode(pItem);
    return pItem;
}

// Climbs the parent links; the root counts as inside itself, and a null node gives false.
bool InTree(const CNode* pNode, const CNode* pRoot)
{
    for (; pNode; pNode = pNode->GetParent())
        if (pNode == pRoot)
            return true;
    return false;
}

}  // namespace

bool ExerciseMailFiling(const std::uint8_t* data, std::size_t size)
{
    const Folders& folders = GetFolders();
    // Read as a received message is: from the file it was fetched into.
    const std::string received = folders.data + "/received.eml";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before LoadFromFile opens it.
    std::ofstream(received, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
    CBRnMessage message;
    std::error_code ignored;
    // Any bytes read as a message: no form a sender writes is refused.
    if (FAILED(message.LoadFromFile(received)))
        return false;
    message.put_FilePath(received);
    testsupport::CFakeOptions options;
    options.SetFlag("Email", "SortIntoDeliveries", true);
    options.SetFlag("Email", "SaveMailSorting", true);
    // The parity of the size picks the setting, so inputs of both kinds reach both ways of
    // treating attachments.
    options.SetFlag("Email", "IncludeAttachmentAsText", size % 2 == 0);
    // The files of the items go below the data folder, where the check looks.
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folders.data + "/attachments");
    auto pFile = std::make_unique<CDataFileDocument>(&options, CDataFileDocument::Access::Edit,
                                                     CDataFileDocument::Reports::ToCaller);
    const std::string path = folders.data + "/Mail.wd3";
    // An earlier call that returned early may have left files behind, so the old data file is
    // removed before Create.
    fs::remove(path, ignored);
    if (FAILED(pFile->Create(path)))
        return false;
    CQBXMailAccountCollection accounts;
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Fuzz");
    accounts.AddAccount(std::move(pAccount));
    pFile->GetDocument().SetMailAccounts(&accounts);

    auto* pDelivery = Add<CDeliveryNode>(*pFile, NT_DELIVERY, "Alice");
    pDelivery->AddAddress("alice@example.org");
    pDelivery->SetSortingPriority(5);
    auto* pFilter = Add<CEmailFilterNode>(*pFile, NT_EMAIL_FILTER, "Reports");
    pFilter->SetText("REPORT");
    pFilter->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
    pFilter->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, true);
    pFilter->SetSortingPriority(7);

    bool bSound = true;
    {
        // The inner block ends the mailer before the document it points to is destroyed.
        CMailer mailer(&pFile->GetDocument());
        mailer.SetDataDirectory(folders.data + "/");
        CEmailNode* pItem = nullptr;
        try {
            // An exception leaves pItem null, which the check below counts as a failure, so the
            // catch does not excuse it.
            pItem = mailer.ReceiveAndSortMessage(message, accounts.GetAccount(0).GetAccountID(), nullptr);
        } catch (const CQBXException&) {
        }
        // Every message becomes an item in the tree, its bytes kept as its
        // source.
        if (!pItem || !InTree(pItem, pFile->GetFileItem()) || pItem->GetEMLFilePath() != received)
            bSound = false;
    }
    // The accounts were declared after pFile and would be destroyed before it, so the document
    // must let go of them here. Resetting pFile then ends the document before the folders are
    // searched and emptied.
    pFile->GetDocument().SetMailAccounts(nullptr);
    pFile.reset();
    const fs::path root(folders.root);
    // Files inside data are expected; only its parents are checked. A name such as "../../x"
    // written from data/attachments would land in b, where OnlyChild finds something other than
    // "data".
    bSound = bSound && OnlyChild(root, "a") && OnlyChild(root / "a", "b") && OnlyChild(root / "a" / "b", "data");
    // Only the contents go; the data folder itself must stay, since GetFolders creates it just
    // once.
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.data, ignored))
        fs::remove_all(entry.path(), ignored);
    return bSound;
}
