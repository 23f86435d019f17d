// What quillbox is asked for on its command line or by a later quillbox.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "platform/fsutil/filesystem.h"
#include "platform/xdg/xdgdirs.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/kinds/FileNode.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/uiqt/qtpeer.h"
#include "servers/sendto/MailtoRequest.h"
#include "widgetkit/dMessage.h"

#include <QWidget>

#include <filesystem>

namespace quillbox {
namespace {

// Whether the path names a regular file this user can read.
bool IsReadableFile(const std::string& path)
{
    // The status is asked first and the && stops at the first failure, so a path that names a
    // folder or a device is turned down without being opened. The open then proves the right to
    // read, which the type alone does not show.
    fsutil::FileStatus status;
    std::unique_ptr<fsutil::IFile> file;
    return fsutil::GetFileSystem().GetStatus(path, true, &status) == 0 && status.type == fsutil::FileType::Regular &&
           fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) == 0;
}

// The files an address names, attached only when the user says so: each
// is named in the question, and what is no readable file is left out.
void AttachRequestedFiles(CQBX& document, CEmailNode& mail, const std::vector<std::string>& paths)
{
    // The first list is what gets attached; the two strings are text for the messages, one
    // indented line a path. With "/a.txt" readable and "/b.txt" missing, files holds "/a.txt" and
    // left ends up naming "/b.txt".
    std::vector<std::string> files;
    std::string listed;
    std::string left;
    for (const std::string& path : paths) {
        if (IsReadableFile(path)) {
            files.push_back(path);
            listed += "\n    " + path;
        } else {
            left += "\n    " + path;
        }
    }
    if (!left.empty())
        left = "\n\nLeft out, as they are no files that can be read:" + left;
    if (files.empty()) {
        MessageExclamation("The mail address names files to attach to the new message." + left);
        return;
    }
    // An answer other than 1 returns here, before a folder is made or a file is copied; the
    // message itself stays, without attachments.
    if (YesNoEscMessageQuestion("The mail address asks to attach these files to the new message:" + listed + left +
                                    "\n\nAttach them?",
                                1) != 1)
        return;
    // A missing CSaveLoad yields an empty folder name, so that case, a message without a folder
    // and a folder that cannot be made all end in the one refusal below.
    std::shared_ptr<CSaveLoad> saveLoad = document.GetSaveLoadManager().GetSaveLoad(&mail, false);
    const std::string folder = saveLoad ? saveLoad->GetNodeAttachmentFolder(&mail) : std::string();
    if (folder.empty() || !xdg::MakeFolders(folder)) {
        MessageStop("The files cannot be attached: the message has no attachment folder.");
        return;
    }
    for (const std::string& path : files) {
        // The unique_ptr owns the attachment until the list takes it: when the copy throws,
        // continue destroys it and the remaining files are still tried.
        auto attachment = std::make_unique<CTXFileAttachment>(&mail, mail.GetData().GetNextAttID(), path);
        try {
            // The attachment starts out naming the user's own file and must name the copy from
            // here on.
            attachment->SetFilePath(attachment->CopyFileInto(folder));
        } catch (const CQBXException& e) {
            MessageStop("\"" + path + "\" cannot be attached: " + e.GetDescription());
            continue;
        }
        // Ownership passes to the list only after the copy has succeeded. The flag is set beside
        // it, so a message for which each copy failed is not marked here.
        mail.GetAttachments().Add(attachment.release());
        mail.SetHasAttachments(true);
    }
}

}  // namespace

// Requests run in the order given, so a message is made in the file that an earlier request
// opened: "/a.qbx" followed by "mailto:x" composes in a.qbx once that is open.
void CQuillboxApp::TakeRequests(const std::vector<std::string>& requests)
{
    for (const std::string& request : requests) {
        if (sendtolib::IsMailtoText(request))
            ComposeRequested(request);
        else
            OpenRequestedFile(request);
    }
    if (m_pFrame && m_pFrame->GetSafeHwnd()) {
        if (QWidget* widget = uiqt::GetWidget(*m_pFrame)) {
            widget->raise();
            widget->activateWindow();
        }
    }
}

void CQuillboxApp::OpenRequestedFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path file(path);
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) {
        MessageStop("Quillbox cannot open \"" + path + "\": it is not a data file on this computer.");
        return;
    }
    // A file that is open already (the main one, or one nested in it) is
    // not opened twice: its item becomes current.
    if (m_pFile) {
        // The lookup goes by path; equivalent() then compares the files themselves, which finds
        // the main file under another name, such as a symbolic link to it.
        const CFileNode* open = m_pFile->GetDocument().GetSaveLoadManager().IsFileAlreadyOpen(path);
        if (!open && std::filesystem::equivalent(file, m_strPath, error))
            open = m_pFile->GetFileItem();
        if (open) {
            if (m_pFrame)
                m_pFrame->SelectNode(open->GetID());
            return;
        }
    }
    // The user can still keep the current file here, as nothing has been changed yet.
    if (!m_pFrame || !m_pFrame->AskToClose())
        return;
    // Copied before OpenDataFile runs, so that the way back does not depend on what that call
    // leaves in m_strPath.
    const std::string previous = m_strPath;
    std::string failure;
    if (!OpenDataFile(path, failure)) {
        if (!failure.empty())
            MessageStop(failure);
        std::string again;
        if (!previous.empty() && !OpenDataFile(previous, again) && !again.empty())
            MessageStop(again);
    }
    // Reached after a success, after a return to the previous file and after both have failed, so
    // the window follows whatever is open by then.
    m_pFrame->ShowDataFile();
}

void CQuillboxApp::ComposeRequested(const std::string& address)
{
    const auto request = sendtolib::ParseMailto(address);
    if (!request) {
        MessageStop("Quillbox cannot read the mail address \"" + address + "\"; no message was made.");
        return;
    }
    // Checked before anything is made, so a refused request leaves the document as it was.
    if (!m_pFile || !m_pFile->GetFileItem()) {
        MessageStop("A new message needs an open data file; no message was made.");
        return;
    }
    CQBX& document = m_pFile->GetDocument();
    CEmailNode* mail = NewMessageItem(document, *m_pFile->GetFileItem(), -1,
                                      {request->subject, request->to, request->cc, request->bcc, request->body});
    if (!mail)
        return;
    if (!request->attachments.empty())
        AttachRequestedFiles(document, *mail, request->attachments);
    if (m_pFrame)
        m_pFrame->SelectNode(mail->GetID());
}

}  // namespace quillbox
