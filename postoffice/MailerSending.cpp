// The mailer's sending road: an e-mail item becomes a mailwire message, goes
// into its account's queue, leaves through the sending thread, and comes back
// as a result that marks, sorts and logs the item.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/texts/RTFHtmlConverter.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/fsutil/filetree.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/mailwire/mailwire.h"
#include "platform/xdg/xdgdirs.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/FileSystem.h"
#include "postoffice/DataFileFunctions.h"
#include "postoffice/Encryptor.h"
#include "postoffice/HTMLText.h"
#include "postoffice/MailLog.h"
#include "postoffice/MailSending.h"
#include "postoffice/Mailer.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/MailerNotificationWnd.h"
#include "postoffice/SMime.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Option group from which this code reads its mail flags and numbers, through GetFlag and
// GetNumber, such as MoveToSentItems and DefaultEMailFormat.
constexpr const char* kGroup = "Email";
constexpr const char* kWebAddress = "www.quillbox.app";
constexpr const char* kSentLogCaption = "Sent e-mail log";
// The tenth broken run of one task reaches this limit, and ProcessSendingThreadExitedResult then
// empties the task's queue instead of leaving the rest for another run.
constexpr int kMaxInterruptedRuns = 10;

// Accepts both kinds of slash, so a path written on either platform is cut at its last separator:
// "C:\a/b.txt" gives "b.txt". A path that ends in a slash gives an empty string, which
// EncryptBytes checks for.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces every occurrence; true when there was one.
bool ReplaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty())
        return false;
    bool bFound = false;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. With "a" to "aa", "aba" becomes "aaba" after the first step, the
    // search resumes at index 2, and the result is "aabaa".
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
        bFound = true;
    }
    return bFound;
}

// 32 upper-case hexadecimal digits of a fresh GUID.
std::string NewContentId()
{
    CQBXID id;
    id.Create();
    const GUID& g = id.GetGuid();
    // 8 + 4 + 4 + 8 * 2 digits make 32 characters, 33 with the terminating zero, so 40 is enough.
    // The cast of Data1 fits the argument to %lX whatever integer type the GUID declares for that
    // field.
    char text[40];
    std::snprintf(text, sizeof text, "%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// The own method armours the content of the body element (its lines as
// <BR>), so a page never goes out in the clear; PGP makes a page of its
// armour.
bool EncryptHTMLBody(const CEncryptor& encryptor, std::string& html, const CEncryptionInfo& settings)
{
    if (settings.GetEncryptionType() == CEncryptionInfo::ET_PGP) {
        // The PGP call gives no result that is used here, so a page that comes back unchanged
        // counts as a failed encryption.
        const std::string before = html;
        encryptor.EncryptHTML(html, settings);
        return html != before;
    }
    CHTMLText page;
    page.SetHTML(html);
    std::string body = page.GetHTMLBody();
    if (!encryptor.Encrypt(body, settings))
        return false;
    // The pair must go first, so that it yields one <BR>: "A\r\nB\rC" becomes "A<BR>B<BR>C". With
    // the single "\r" replaced first, each pair would leave its "\n" behind the tag.
    ReplaceEvery(body, "\r\n", "<BR>");
    ReplaceEvery(body, "\r", "<BR>");
    page.SetHTMLBody(body);
    html = page.GetHTML();
    return true;
}

// An encrypted copy of the file, never the file itself: the own method
// processes data files in place, so it works on a private copy.
bool EncryptFileCopy(const CEncryptor& encryptor, const std::string& path, const CEncryptionInfo& settings,
                     std::string& result)
{
    result.clear();
    std::string source = path;
    std::string copy;
    // The copy gets a fresh name but keeps the extension, so "report.pdf" becomes "enc_", 32
    // digits and ".pdf", and two files of the same name cannot collide. With the other methods the
    // encryptor reads the source path directly.
    if (settings.GetEncryptionType() == CEncryptionInfo::ET_QB) {
        const fs::path folder = xdg::GetPrivateTempFolder();
        copy = (folder / ("enc_" + NewContentId() + fs::path(path).extension().string())).string();
        fsutil::SaveOptions options;
        options.bKeepExisting = true;
        options.bOwnName = true;
        if (fsutil::CopyFile(path, copy, options) != 0)
            return false;
        source = copy;
    }
    // Success needs both a good return value and a path. The file at that path then belongs to the
    // caller, who removes it after loading it. On failure the copy is deleted and the result
    // emptied, so no caller picks up a half-finished path.
    const bool bDone = encryptor.EncryptAttachment(source, settings, result) && !result.empty();
    if (!bDone) {
        if (!copy.empty())
            fsutil::GetFileSystem().Remove(copy);
        result.clear();
    }
    return bDone;
}

// The bytes of an attachment item, encrypted, under their new name.
bool EncryptBytes(const CEncryptor& encryptor, std::string& content, std::string& name,
                  const CEncryptionInfo& settings)
{
    // The encryptor works on files, so the bytes take a detour over the disk. A folder of its own
    // for each call lets the file carry the attachment's own name without meeting another of that
    // name; mode 0700 opens the folder to its owner alone.
    const std::string folder = (fs::path(xdg::GetPrivateTempFolder()) / ("att_" + NewContentId())).string();
    fsutil::IFileSystem& disk = fsutil::GetFileSystem();
    if (disk.MakeFolder(folder, 0700) != 0)
        return false;
    // A display name may hold slashes, of which just the last part is used as a file name. A name
    // such as "notes/" leaves nothing and becomes "attachment".
    const std::string safeName = FileNameOf(name).empty() ? std::string("attachment") : FileNameOf(name);
    const std::string path = folder + "/" + safeName;
    bool bDone = false;
    std::string encrypted;
    if (fsutil::WriteNewFile(path, content) == 0 && EncryptFileCopy(encryptor, path, settings, encrypted)) {
        std::string bytes;
        if (fsutil::ReadFile(encrypted, &bytes, std::numeric_limits<std::uint32_t>::max()) == 0) {
            // Content and name are replaced together, and not before the encrypted file has been
            // read back, so a failure leaves both arguments as the caller passed them.
            content = std::move(bytes);
            name = FileNameOf(encrypted);
            bDone = true;
        }
        // Removed by itself because the own method works on a copy outside this folder, where
        // RemoveTree below would not reach it.
        disk.Remove(encrypted);
    }
    fsutil::RemoveTree(folder);
    return bDone;
}

// Compares from the end, so "DATA.WD2" matches ".wd2". The casts matter: tolower is undefined for
// a negative char, which a byte above 127 can be.
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

}  // namespace

// --- Building the message -----------------------------------------------------------------------

void CMailer::AddAttachmentFromFile(CBRnAttachmentCollection& attachments, const std::string& path,
                                    const std::string& contentId, bool bInline)
{
    CBRnAttachment& part = attachments.NewItem();
    if (FAILED(part.LoadFromFile(path))) {
        QBX_ASSERT(!"LoadFromFile");
        return;
    }
    // The header wants the identifier in angle brackets, while the HTML refers to the same one as
    // "cid:" without them. CreateMessageObject writes that other half, so both must use the same
    // string.
    if (!contentId.empty())
        part.Set("Content-ID", "<" + contentId + ">");
    // Inline marks a file that the HTML body shows in place; a file without a Content-ID goes out
    // as an ordinary attachment. The name is the last part of the path, so the sender's folders
    // are not disclosed.
    part.Set("Content-Disposition",
             std::string(bInline ? "inline; filename=" : "attachment; filename=") + "\"" + FileNameOf(path) + "\"");
}

// Settles the encryption first, then builds the body by node type, the embedded files, the data
// file, the attachment items and the headers, and wraps the whole for S/MIME at the end. A null
// result means that the user declined or that a step refused, so callers must test it before they
// queue. Without pMessage no body, attachment or header is filled in.
std::unique_ptr<CBRnMessage> CMailer::CreateMessageObject(const CMessage* pMessage, const CQBXMailAccount* pAccount)
{
    QBX_ASSERT(pAccount);
    ui::IPrompt& prompt = ui::GetPrompt();
    CEncryptionInfo settings;
    // The call also fills in the settings used in the rest of the method. When it returns false
    // the recipients do not agree on one way of encrypting, and the message goes on unencrypted
    // after the user has said yes.
    if (pMessage && !pMessage->MustDoAutoEncrypt(settings)) {
        settings.SetEncryptionType(CEncryptionInfo::ET_NONE);
        const std::string question = std::string("Not all recipients are configured for automatic encryption in "
                                                 "the same way.\n") +
                                     "This message won't be encrypted. Proceed?";
        if (prompt.MessageBox(nullptr, question, "Quillbox", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return nullptr;
    }
    // Nothing leaves in the clear that was to be encrypted: whatever the
    // method cannot encrypt stops the message, and nothing is built.
    const auto refuse = [&prompt]() -> std::unique_ptr<CBRnMessage> {
        prompt.MessageBox(nullptr, "The e-mail message couldn't be encrypted.", "Quillbox", MB_OK | MB_ICONSTOP);
        return nullptr;
    };
    // A type that no branch below handles would run through them all without being encrypted, so
    // it is turned away here.
    const std::int32_t mode = settings.GetEncryptionType();
    if (mode != CEncryptionInfo::ET_NONE && mode != CEncryptionInfo::ET_QB && mode != CEncryptionInfo::ET_PGP &&
        mode != CEncryptionInfo::ET_SMIME)
        return refuse();
    // S/MIME builds the message in the clear and then encrypts it whole.
    const bool bEncrypt = mode == CEncryptionInfo::ET_QB || mode == CEncryptionInfo::ET_PGP;
    CEncryptor encryptor;
    encryptor.SetQBX(m_pDocument);
    auto pResult = std::make_unique<CBRnMessage>();
    CBRnAttachmentCollection& attachments = pResult->get_Attachments();
    const auto* pItem = dynamic_cast<const CEmailNode*>(pMessage);
    QBX_ASSERT(!pMessage || pItem);
    if (pItem) {
        // The item comes in as const, but reading it changes it for a while: children get loaded,
        // and the attachment folder of its text is set and cleared again.
        auto* pEmail = const_cast<CEmailNode*>(pItem);
        CMsgData& text = pEmail->GetData();
        const CQBXOptions* pOptions = m_pDocument ? m_pDocument->GetOptions() : nullptr;
        const bool bNames = pOptions && pOptions->GetFlag(kGroup, "AddAttachNameToMessageText");
        const bool bFooter = pOptions && pOptions->GetFlag(kGroup, "DefaultFooter");

        // Both lists are built in step, one for each kind of body. Two files "a.txt" and "b.txt"
        // give "a.txt;\rb.txt" in the plain list, and with its heading "\r\rAttachments:
        // \ra.txt;\rb.txt". Without any name the lists stay empty and no heading appears.
        std::string plainList, htmlList;
        const auto addName = [&](const std::string& name) {
            plainList += (plainList.empty() ? "" : ";\r") + name;
            htmlList += (htmlList.empty() ? "" : ";<br>") + name;
        };
        if (bNames) {
            for (CTXAttachments::Itr it(&text.GetAttachments()); it.IsValid(); it.Next())
                if (*it && !(*it)->GetFilePath().empty())
                    addName(FileSystem::ExtractFile((*it)->GetFilePath()));
            for (int i = 0; i < pEmail->GetChildrenCount(); ++i)
                if (auto* pFile = dynamic_cast<CAttachmentNode*>(pEmail->GetChildren(0).GetNode(i)))
                    addName(FileNameOf(pFile->GetDisplayName()));
            if (!plainList.empty())
                plainList = "\r\rAttachments: \r" + plainList;
            if (!htmlList.empty())
                htmlList = "<br><br>Attachments: <br>" + htmlList;
        }
        const std::string plainFooter =
            bFooter ? std::string("\r\rPowered by the E-mail PIM - Quillbox - ") + kWebAddress : std::string();
        const std::string htmlFooter = bFooter ? std::string("<br><br>Powered by the E-mail PIM - Quillbox - ") +
                                                     "<a href='https://" + kWebAddress + "'>" + kWebAddress + "</a>"
                                               : std::string();
        // The extra text goes in through the page's body element, because text simply added to the
        // string would land behind the closing tags. With nothing to add the HTML is left as it is
        // and not parsed again.
        const auto appendToBody = [](std::string& html, const std::string& extra) {
            if (extra.empty())
                return;
            CHTMLText page;
            page.SetHTML(html);
            page.SetHTMLBody(page.GetHTMLBody() + extra);
            html = page.GetHTML();
        };

        std::string html;
        // The node type decides which body is made: NT_EMAIL sends plain text, NT_EMAIL_10 sends
        // HTML, and NT_EMAIL_11 holds RTF or text. The HTML is kept in the local string for now,
        // since the embedded files still have to be linked into it.
        switch (pEmail->GetNodeType()) {
        case NT_EMAIL_10:
            if (text.GetType() == CMsgData::MDT_HTML) {
                text.GetHTMLData(html);
                // The attachment names and the footer are added ahead of the encryption, so they
                // become part of the encrypted body.
                appendToBody(html, htmlList + htmlFooter);
                if (bEncrypt && !html.empty() && !EncryptHTMLBody(encryptor, html, settings))
                    return refuse();
            } else {
                QBX_ASSERT(!"GetType()==MDT_HTML");
            }
            break;
        case NT_EMAIL: {
            // List and footer join the text before Encrypt changes the string in place; added
            // later they would stand in clear text behind the encrypted part.
            std::string body = text.GetPlainText() + plainList + plainFooter;
            if (bEncrypt && !encryptor.Encrypt(body, settings))
                return refuse();
            pResult->put_Body(body);
            break;
        }
        case NT_EMAIL_11:
            if (text.GetType() == CMsgData::MDT_RTF && bEncrypt) {
                // The RTF itself, encrypted, is the plain body; no HTML.
                CRowBytes bytes;
                text.GetBuffer(bytes);
                const std::vector<BYTE> raw = bytes.ToVector();
                std::string body(raw.begin(), raw.end());
                // The RTF buffer can end in zero bytes. They are taken off here so that they do
                // not become part of the encrypted text.
                while (!body.empty() && body.back() == '\0')
                    body.pop_back();
                if (!encryptor.Encrypt(body, settings))
                    return refuse();
                pResult->put_Body(body);
            } else if (text.GetType() == CMsgData::MDT_RTF) {
                // Without encryption an RTF item gets two bodies: its plain text here, and the
                // same content converted to HTML, which is put into the message after the embedded
                // files are linked.
                pResult->put_Body(text.GetPlainText() + plainList + plainFooter);
                std::shared_ptr<CSaveLoad> pSL =
                    m_pDocument ? m_pDocument->GetSaveLoadManager().GetSaveLoad(pEmail, false) : nullptr;
                const std::string folder = pSL ? pSL->GetNodeAttachmentFolder(pEmail) : std::string();
                // The text knows its attachment folder just for the time of the conversion: it is
                // set before the buffer is read, the converter gets the same folder, and it is
                // cleared once the HTML is done. A return added in between would leave the folder
                // set on the item.
                text.SetAttchmentDir(folder);
                CRowBytes bytes;
                text.GetBuffer(bytes);
                const std::vector<BYTE> raw = bytes.ToVector();
                html.assign(raw.begin(), raw.end());
                CRTFHtmlConverter converter;
                if (!converter.RTFToHtml(html, folder.c_str())) {
                    QBX_ASSERT(!"bRes");
                    html.clear();
                }
                if (!html.empty() && html.back() == '\0')
                    html.pop_back();
                appendToBody(html, htmlList + htmlFooter);
                text.SetAttchmentDir({});
            } else if (text.GetType() == CMsgData::MDT_TEXT) {
                pResult->put_Body(text.GetPlainText());
            }
            break;
        default:
            break;
        }

        // Embedded files, each linked from the HTML by a Content-ID when the
        // HTML names it.
        int index = 0;
        // The index advances in the loop header, so a file that is skipped still uses up its
        // number. This matters for the numbered "hts_" names below, which depend on the position
        // of the file in the list.
        for (CTXAttachments::Itr it(&text.GetAttachments()); it.IsValid(); it.Next(), ++index) {
            const std::string path = *it ? (*it)->GetFilePath() : std::string();
            std::error_code ec;
            if (path.empty() || !fs::is_regular_file(path, ec)) {
                QBX_ASSERT(!"embedded file");
                continue;
            }
            std::string contentId;
            if (!html.empty()) {
                contentId = NewContentId();
                const std::string cid = "cid:" + contentId;
                // A further name under which the HTML may refer to the file: the first file in
                // folder "/x/" is also looked for as "/x/hts_1.JPG", the second as "/x/hts_2.JPG".
                const std::string hts =
                    FileSystem::ExtractPath(path) + "hts_" + std::to_string(index + 1) + ".JPG";
                // An encrypted HTML item names no file: every file keeps its ID.
                const bool bEncryptedHtml = pEmail->GetNodeType() == NT_EMAIL_10 && bEncrypt;
                // The full path is tried before the bare name, because the path contains that
                // name. The other way round, "/x/pic.png" would turn into "/x/cid:..." and the
                // link would break. The bare name is tried when the full path is not found.
                bool bFound = ReplaceEvery(html, path, cid) || ReplaceEvery(html, FileNameOf(path), cid);
                if (!bFound && !bEncryptedHtml)
                    bFound = ReplaceEvery(html, hts, cid);
                // A file that the HTML does not mention loses its ID and is therefore sent as an
                // ordinary attachment, not inline.
                if (!bFound && !bEncryptedHtml)
                    contentId.clear();
            }
            if (!bEncrypt) {
                AddAttachmentFromFile(attachments, path, contentId, !contentId.empty());
                continue;
            }
            std::string encrypted;
            if (!EncryptFileCopy(encryptor, path, settings, encrypted))
                return refuse();
            AddAttachmentFromFile(attachments, encrypted, contentId, !contentId.empty());
            // The comparison protects the user's own file: should the encryptor hand back the path
            // it was given, nothing is deleted.
            if (encrypted != path)
                fsutil::GetFileSystem().Remove(encrypted);
        }
        // Comes after the loop because the loop rewrites the links in the HTML. Put in earlier,
        // the message would still carry the local paths.
        if (!html.empty())
            pResult->put_HtmlBody(html);

        // The other child items travel as a data file of this program.
        if (pEmail->HasQuillboxAttachments()) {
            std::string dataFile;
            const std::string password = settings.GetQBPassword();
            if (CreateItemsDataFile(m_pDocument, pEmail, dataFile, password.empty() ? nullptr : password.c_str()) &&
                !dataFile.empty()) {
                std::string sent = dataFile;
                // An older-format file is written under the own password
                // already; anything else must encrypt, or nothing leaves.
                const bool bProtected = mode == CEncryptionInfo::ET_QB && EndsWithNoCase(dataFile, ".wd2");
                if (bEncrypt && !bProtected && !EncryptFileCopy(encryptor, dataFile, settings, sent)) {
                    fsutil::GetFileSystem().Remove(dataFile);
                    return refuse();
                }
                CBRnAttachment& part = attachments.NewItem();
                // The header tells the receiver the format of the data file. It is worked out from
                // the name of the file as created, since the encrypted file may bear another name.
                if (SUCCEEDED(part.LoadFromFile(sent)))
                    part.Set("x-quillbox-data", EndsWithNoCase(dataFile, ".wd2") ? "9.00.42" : "10");
                else
                    QBX_ASSERT(!"LoadFromFile");
                // Without a separate encrypted file both variables hold the same path, and the
                // file is removed once by the last call.
                if (sent != dataFile)
                    fsutil::GetFileSystem().Remove(sent);
                fsutil::GetFileSystem().Remove(dataFile);
            }
        }
        // Handles just the attachment items; children of other kinds are passed over here. The
        // bytes are loaded before they are read, and encryption replaces both the content and the
        // name.
        for (int i = 0; i < pEmail->GetChildrenCount(); ++i) {
            auto* pFile = dynamic_cast<CAttachmentNode*>(pEmail->GetChildren(0).GetNode(i));
            if (!pFile)
                continue;
            pFile->MakeSureLoaded();
            const std::vector<BYTE>& bytes = pFile->GetBytes();
            std::string content(bytes.begin(), bytes.end());
            std::string name = pFile->GetDisplayName();
            if (bEncrypt && !EncryptBytes(encryptor, content, name, settings))
                return refuse();
            CBRnAttachment& part = attachments.NewItem();
            std::istringstream stream(content);
            // A stream carries no file name, so it is set by hand, and with encryption it is the
            // name of the encrypted file.
            if (SUCCEEDED(part.LoadFromStream(stream)))
                part.put_FileName(name);
            else
                QBX_ASSERT(!"LoadFromStream");
        }
    }
    if (pMessage) {
        pResult->put_From(pAccount ? pAccount->GetOwnerName() : std::string());
        // For a bulk item this is a provisional value: SendBulkMailMessage replaces it with the
        // one recipient the message is meant for.
        pResult->put_To(pMessage->GetAllRecipients());
        pResult->put_CC(pMessage->GetCC());
        pResult->put_BCC(pMessage->GetBCC());
        pResult->put_ReplyTo(pAccount ? pAccount->GetReplyTo() : std::string());
        pResult->put_Subject(pMessage->GetSubject());
        // Asked for, the request goes out even without an address to answer.
        if (pMessage->IsDeliveryReport())
            pResult->Set("return-receipt-to", pAccount ? pAccount->GetAddress() : std::string(), true);
    }
    // Must stay the last step. The wrapping takes the finished message as text, so a body or
    // attachment added afterwards would lie outside the encrypted part. WrapInSMime tells the user
    // itself when the encryption fails, so refuse is not called here.
    if (mode == CEncryptionInfo::ET_SMIME && pMessage && !WrapInSMime(*pResult, *pMessage))
        return nullptr;
    return pResult;
}

// Turns the whole message into MIME text, encrypts that for the addresses of the item, and puts
// the result back as the single attachment of the same message. The headers set before, such as
// From, To and Subject, are not cleared and stay readable on the outer message. After a false
// result the message must not be queued.
bool CMailer::WrapInSMime(CBRnMessage& message, const CMessage& item)
{
    std::string mime;
    std::vector<std::string> addresses;
    item.GetAddresses(addresses, false);
    std::vector<unsigned char> enveloped;
    std::string error;
    // The MIME text is encrypted as it is, without a terminating zero.
    if (FAILED(message.get_MimeString(mime)) || mime.empty() ||
        !CSMime::EncryptSMimeString(addresses, reinterpret_cast<const unsigned char*>(mime.data()), mime.size(),
                                    enveloped, error)) {
        ui::GetPrompt().MessageBox(nullptr,
                                   error.empty() ? std::string("The e-mail message couldn't be encrypted.")
                                                 : "The e-mail message couldn't be encrypted due to the following "
                                                   "error:\n" + error,
                                   "Quillbox", MB_OK | MB_ICONSTOP);
        return false;
    }
    // The old content may be dropped now, because the encrypted text already holds it. Had it been
    // cleared before get_MimeString, an empty message would have been encrypted.
    message.put_Body({});
    message.put_HtmlBody({});
    CBRnAttachmentCollection& attachments = message.get_Attachments();
    attachments.Clear();
    CBRnAttachment& part = attachments.NewItem();
    // Built from a pair of iterators and not from a C string, because the encrypted bytes can
    // include zeros, at which a C string would end.
    std::istringstream stream(std::string(enveloped.begin(), enveloped.end()));
    if (FAILED(part.LoadFromStream(stream)))
        return false;
    part.put_FileName("smime.p7m");
    // The type and the name "smime.p7m" are those by which mail programs recognise an S/MIME
    // message.
    part.put_ContentType("application/x-pkcs7-mime; name=smime.p7m");
    part.Set("Content-Disposition", "attachment; filename=smime.p7m");
    part.Set("Content-Description", "attachment; filename=smime.p7m");
    return true;
}

// --- Queueing -----------------------------------------------------------------------------------

bool CMailer::SendMailMessage(const CMessage& message, const CQBXMailAccount* pAccount, bool bMoveToSent)
{
    ui::IPrompt& prompt = ui::GetPrompt();
    CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
    // An account passed in takes precedence over the From field. Otherwise the address in that
    // field has to belong to one of the document's accounts, and without a match the user is told
    // and nothing is sent.
    const std::string from = GetMailAddress(message.GetFrom());
    if (!pAccount && pAccounts && !from.empty())
        pAccount = pAccounts->FindAccountByEMail(from);
    if (!pAccount) {
        prompt.MessageBox(nullptr, "Account in the \"From\" field is not valid.", "Quillbox", MB_OK | MB_ICONSTOP);
        return false;
    }
    // The option can take the caller's wish away but not add to it: the item is moved when both
    // the caller and MoveToSentItems say so.
    if (const CQBXOptions* pOptions = m_pDocument->GetOptions())
        bMoveToSent = bMoveToSent && pOptions->GetFlag(kGroup, "MoveToSentItems");
    std::vector<std::string> addresses;
    message.GetAddresses(addresses, false);
    if (addresses.empty() && message.GetAllRecipients().empty()) {
        prompt.MessageBox(nullptr, "The recipient's e-mail address is not valid.", "Quillbox", MB_OK | MB_ICONSTOP);
        return false;
    }
    // One address without an at sign stops the sending for all of them. The check comes before
    // anything is built or queued, so the item is still unmarked when it fails.
    for (const std::string& address : addresses)
        if (address.find('@') == std::string::npos) {
            prompt.MessageBox(nullptr, "The recipient's e-mail address is not valid.", "Quillbox",
                              MB_OK | MB_ICONSTOP);
            return false;
        }
    // A message that could not be built (refused, or not encryptable as
    // asked) was not sent: the caller hears so.
    if (!SendMailMessage(pAccount, &message, bMoveToSent))
        return false;
    // Reached after the message has been queued, so a refused message brings up no progress
    // window.
    ShowSendingProgress(true);
    return true;
}

// The shared way for a stored item, without the address checks of the overload above. A message
// that is not an e-mail node is turned down, a bulk item is split into one message per recipient,
// and any other is built once and queued.
bool CMailer::SendMailMessage(const CQBXMailAccount* pAccount, const CMessage* pMessage, bool bMoveToSent)
{
    const auto* pItem = dynamic_cast<const CEmailNode*>(pMessage);
    if (!pItem || !pAccount)
        return false;
    if (pItem->IsBulkEmail())
        return SendBulkMailMessage(pAccount, pItem, bMoveToSent);
    std::unique_ptr<CBRnMessage> pMail = CreateMessageObject(pItem, pAccount);
    if (!pMail)
        return false;
    return QueueMessage(pAccount, std::move(pMail), pItem, bMoveToSent);
}

// Sends loose text that has no item in the document. The null item means that no ID goes into the
// queue, so ProcessSendingResult later finds nothing to mark, sort or date.
bool CMailer::SendMailMessage(const CQBXMailAccount* pAccount, const std::string& to, const std::string& subject,
                              const std::string& body)
{
    if (!pAccount) {
        CQBXMailAccountCollection* pAccounts = m_pDocument ? m_pDocument->GetMailAccounts() : nullptr;
        pAccount = pAccounts ? pAccounts->GetDefaultAccount() : nullptr;
    }
    if (!pAccount)
        return false;
    ShowSendingProgress(true);
    return QueueMessage(pAccount, MakeSimpleMessage(*pAccount, to, subject, body), nullptr, false);
}

std::unique_ptr<CBRnMessage> CMailer::MakeSimpleMessage(const CQBXMailAccount& account, const std::string& to,
                                                        const std::string& subject, const std::string& body)
{
    auto pMail = std::make_unique<CBRnMessage>();
    pMail->put_Body(body);
    pMail->put_From(account.GetOwnerName());
    pMail->put_To(to);
    pMail->put_Subject(subject);
    return pMail;
}

// Both the single and the bulk way end here. The queue takes over the message, the item is marked
// as being sent, and the account gets its row in the progress window. The account must not be
// null; the item may be.
bool CMailer::QueueMessage(const CQBXMailAccount* pAccount, std::unique_ptr<CBRnMessage> pMail,
                           const CMessage* pItem, bool bMoveToSent)
{
    CMailingTask* pTask = FindMailingTask(pAccount->GetAccountID(), true);
    pTask->state = CMailingTask::Send;
    // The queue gets the item's ID and not its pointer. The user may delete the item while the
    // message waits, and the later lookup by ID can then simply fail.
    const CQBXID id = pItem ? pItem->GetID() : CQBXID();
    pTask->queue->Add(std::move(pMail), pItem ? &id : nullptr, bMoveToSent);
    if (pItem) {
        auto* pChanged = const_cast<CMessage*>(pItem);
        pChanged->SetSending(true);
        pChanged->SetSendingFailed(false);
    }
    GetProgressDlg()->AddAccountRow(CMailProgressDlg::SendingKey(pAccount->GetAccountID()),
                                    pAccount->GetName() + " - Sending messages");
    // While a transfer is running the message just waits; the end of a sending thread calls
    // ProcessNextTask again. The flags are set before this call, so they already stand when
    // sending starts.
    if (!IsTransferringMessages())
        ProcessNextTask();
    return true;
}

// Works for an element that lies directly in a delivery node, and does nothing for any other.
// After the user agrees, an element that is not yet an e-mail is turned into one or packed into
// one, in the same place in the outline. The result is addressed to the default address of the
// delivery node and sent from the default account.
void CMailer::SendNode(const CQBXID& id)
{
    CNode* pNode = m_pDocument ? m_pDocument->GetNodeByID(id) : nullptr;
    QBX_ASSERT(pNode);
    auto* pElement = dynamic_cast<CElement*>(pNode);
    auto* pDelivery = pElement ? dynamic_cast<CDeliveryNode*>(pElement->GetParent()) : nullptr;
    if (!pElement || !pDelivery || pDelivery->GetNodeType() != NT_DELIVERY)
        return;
    ui::IPrompt& prompt = ui::GetPrompt();
    const std::string* pAddress = pDelivery->GetDefaultAddress();
    const std::string address = pAddress ? *pAddress : std::string();
    char question[1024];
    // Long captions are cut: snprintf writes at most 1023 characters and the terminating zero.
    std::snprintf(question, sizeof question, "Send '%s' to '%s' by e-mail", pElement->GetDisplayCaption(true).c_str(),
                  address.c_str());
    if (prompt.MessageBox(nullptr, question, "Quillbox", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    pElement->MakeSureLoadedDeep(false, -1);
    CQBXMailAccountCollection* pAccounts = m_pDocument->GetMailAccounts();
    const CQBXMailAccount* pDefault = pAccounts ? pAccounts->GetDefaultAccount() : nullptr;
    if (!pDefault || pDefault->GetAddress().empty()) {
        // Said, not silent: the user asked for the send.
        prompt.MessageBox(nullptr, "There is no default e-mail account to send from.", "Quillbox",
                          MB_OK | MB_ICONSTOP);
        return;
    }
    // Copied now because the element may be a note that is deleted below, while the caption is
    // needed again for the subject at the end.
    const std::string caption = pElement->GetCaption();
    auto* pMessage = dynamic_cast<CEmailNode*>(pElement);
    if (!pMessage) {
        // A rich text note keeps its format when DefaultEMailFormat is not zero, as NT_EMAIL_11.
        // In all other cases a plain NT_EMAIL is made.
        NODETYPE kind = NT_EMAIL;
        auto* pNote = dynamic_cast<CNoteNode*>(pElement);
        if (pNote && pNote->GetNodeType() == NT_NOTE && pNote->GetData().GetType() == CMsgData::MDT_RTF) {
            const CQBXOptions* pOptions = m_pDocument->GetOptions();
            if (pOptions && pOptions->GetNumber(kGroup, "DefaultEMailFormat") != 0)
                kind = NT_EMAIL_11;
        }
        pMessage = dynamic_cast<CEmailNode*>(m_pDocument->CreateNode(kind, true));
        if (!pMessage)
            return;
        pMessage->SetSubject(caption);
        // The position is looked up while the element is still in the node, so the new message
        // takes its place. If it is not found, the negative index becomes 0 and the message goes
        // to the front.
        const int at = pDelivery->FindIndex(pElement, 0, 0);
        pDelivery->InsertNode(at < 0 ? 0 : at, pMessage, 0);
        // A note with text becomes the body of the message and is then deleted, so its data and
        // attachments must be copied first. Anything else cannot serve as a body; it is taken out
        // of the delivery node and hung below the message as a child.
        if (pNote && pNote->GetNodeType() == NT_NOTE &&
            (pNote->GetData().GetType() == CMsgData::MDT_RTF || pNote->GetData().GetType() == CMsgData::MDT_TEXT)) {
            pMessage->GetData().CopyData(pNote->GetData());
            pMessage->GetData().GetAttachments().Append(&pNote->GetData().GetAttachments());
            // A plain e-mail sends text alone, so copied RTF is converted to match the node type.
            if (kind == NT_EMAIL && pMessage->GetData().GetType() != CMsgData::MDT_TEXT)
                pMessage->GetData().SetType(CMsgData::MDT_TEXT, true);
            pDelivery->RemoveChild(pNote);
            m_pDocument->DeleteNodeRaw(pNote, false, true);
        } else {
            pDelivery->RemoveChild(pElement);
            pMessage->AddNode(pElement);
        }
    }
    pMessage->SetTo(address);
    pMessage->SetFrom(pDefault->GetAddress());
    pMessage->SetSubject(caption);
    // The null account makes the method look the account up by the From field, which was just
    // filled with the default account's address.
    SendMailMessage(*pMessage, nullptr, true);
}

// --- Bulk messages ------------------------------------------------------------------------------

namespace {

// The first child element of that caption.
CElement* FindChildByCaption(CElement& item, const char* caption)
{
    // Looks at the direct children alone and compares with case. Bulk items keep their state this
    // way: the topic "To" holds the recipients still open, and "Done" those already served.
    for (int i = 0; i < item.GetChildrenCount(); ++i) {
        auto* pChild = dynamic_cast<CElement*>(item.GetChildren(0).GetNode(i));
        QBX_ASSERT(pChild);
        if (pChild && pChild->GetCaption() == caption)
            return pChild;
    }
    return nullptr;
}

}  // namespace

// Walks groups of any depth and collects the captions of the leaves. With "To" holding A and a
// group of B and C, the list is A, B, C. A group without children counts as a leaf too, so its
// caption also enters the list, where the caller's test for an at sign decides.
void CMailer::CollectRecipients(const CElement* pElement, std::vector<std::string>& recipients)
{
    if (!pElement)
        return;
    if (pElement->GetChildrenCount() == 0) {
        recipients.push_back(pElement->GetCaption());
        return;
    }
    for (int i = 0; i < pElement->GetChildrenCount(); ++i)
        CollectRecipients(dynamic_cast<const CElement*>(pElement->GetChildren(0).GetNode(i)), recipients);
}

// Searches depth first and looks below a child before it compares the child itself. With the same
// recipient listed twice it returns the first one found, so each result that comes in takes one of
// them away.
CElement* CMailer::FindBulkRecipient(CElement* pElement, const std::string& recipient)
{
    for (int i = 0; pElement && i < pElement->GetChildrenCount(); ++i) {
        auto* pChild = dynamic_cast<CElement*>(pElement->GetChildren(0).GetNode(i));
        if (!pChild)
            continue;
        if (CElement* pFound = FindBulkRecipient(pChild, recipient))
            return pFound;
        if (pChild->GetCaption() == recipient)
            return pChild;
    }
    return nullptr;
}

bool CMailer::SendBulkMailMessage(const CQBXMailAccount* pAccount, const CEmailNode* pItem, bool bMoveToSent)
{
    auto* pEmail = const_cast<CEmailNode*>(pItem);
    CElement* pTo = pEmail ? FindChildByCaption(*pEmail, "To") : nullptr;
    QBX_ASSERT(pTo);
    if (!pTo)
        return false;
    std::vector<std::string> recipients;
    for (int i = 0; i < pTo->GetChildrenCount(); ++i)
        CollectRecipients(dynamic_cast<const CElement*>(pTo->GetChildren(0).GetNode(i)), recipients);
    // All messages are built before the first is queued, because queueing can already start the
    // sending. A recipient whose message cannot be built is left out, and the others still go.
    std::vector<std::unique_ptr<CBRnMessage>> messages;
    for (const std::string& recipient : recipients) {
        std::string first, last, address;
        CMessage::ParseFromField(recipient, first, last, address);
        // Without an address (one with an at sign) the recipient stays in
        // the list, unsent.
        if (address.find('@') == std::string::npos)
            continue;
        std::unique_ptr<CBRnMessage> pMail = CreateMessageObject(pItem, pAccount);
        if (!pMail)
            continue;
        pMail->put_To(recipient);
        messages.push_back(std::move(pMail));
    }
    // Stays false when no recipient had a usable address or no message could be built, and the
    // caller then learns that nothing was queued.
    bool bResult = false;
    for (std::unique_ptr<CBRnMessage>& pMail : messages) {
        // All these messages carry the ID of the same item. That is why a result is matched by the
        // message object and not by the ID.
        bResult = QueueMessage(pAccount, std::move(pMail), pItem, bMoveToSent);
        if (!bResult)
            break;
    }
    return bResult;
}

// Called for each message of a bulk item that was sent. It enters the recipient under "Done",
// takes it out of "To", and marks the item as sent once "To" is empty.
void CMailer::ProcessBulkSendingResult(const CBRnMessage& mail, CEmailNode& item)
{
    // This has to be the very caption that SendBulkMailMessage put in as To, since the recipient
    // is found again by comparing the strings.
    const std::string to = mail.get_To();
    CElement* pTo = FindChildByCaption(item, "To");
    if (!pTo)
        return;
    CElement* pDone = FindChildByCaption(item, "Done");
    // The first successful message creates the topic; later ones find it by its caption.
    if (!pDone) {
        pDone = dynamic_cast<CElement*>(m_pDocument->CreateNode(NT_TOPIC, true));
        QBX_ASSERT(pDone);
        if (pDone) {
            pDone->SetCaption("Done");
            item.AddNode(pDone);
        }
    }
    if (pDone)
        if (auto* pEntry = dynamic_cast<CElement*>(m_pDocument->CreateNode(NT_TOPIC, true))) {
            pEntry->SetCaption(to);
            pDone->AddNode(pEntry);
        }
    if (CElement* pRecipient = FindBulkRecipient(pTo, to)) {
        CNode* pGroup = pRecipient->GetParent();
        pGroup->RemoveChild(pRecipient);
        m_pDocument->DeleteNodeRaw(pRecipient, false, true);
        // A group that has lost its last recipient is removed as well, otherwise "To" would never
        // become empty. The topic "To" itself stays, because the test below reads its child count.
        if (pGroup != pTo && pGroup->GetChildrenCount() == 0) {
            if (pGroup->GetParent() == pTo) {
                pTo->RemoveChild(pGroup);
                m_pDocument->DeleteNodeRaw(pGroup, false, true);
            } else {
                QBX_ASSERT(!"empty group below a group");
            }
        }
    }
    // With three recipients, one of them without an address, two results leave one child here and
    // the item is not marked as sent.
    if (pTo->GetChildrenCount() == 0) {
        item.SetSending(false);
        item.SetSendingFailed(false);
        item.SetTodoLevel(0);
        item.SetWasSent(true);
        item.SetTime(CTime(CMailLog::Now()));
    }
}

// --- Results ------------------------------------------------------------------------------------

void CMailer::ProcessSendingResult(HRESULT result, const CBRnMessage* pMail)
{
    if (!pMail)
        return;
    CQBXID id;
    bool bMoveToSent = false;
    bool bFound = false;
    // The message pointer is the key. The queue that holds it supplies the ID of the item and
    // whether it should be moved after sending.
    for (auto& pTask : m_tasks)
        if (pTask->queue->FindByMessage(pMail, id, bMoveToSent)) {
            bFound = true;
            break;
        }
    // A message made from loose text has no item, so there is nothing to mark.
    if (!bFound || id.IsNull())
        return;
    // The item may have been deleted since it was queued; the result is then dropped.
    auto* pItem = dynamic_cast<CEmailNode*>(m_pDocument->GetNodeByID(id, true, true));
    if (!pItem)
        return;
    // Cleared first for every outcome and set again for a real failure. An abort ends the sending
    // state without marking the item as failed.
    pItem->SetSendingFailed(false);
    if (FAILED(result)) {
        pItem->SetSending(false);
        if (result != E_ABORT)
            pItem->SetSendingFailed(true);
        return;
    }
    pItem->SetTodoLevel(0);
    pItem->SetWasRead(true);
    // One result settles one recipient, not the item. The sending flag therefore stays set until
    // ProcessBulkSendingResult finds no recipient left.
    if (pItem->IsBulkEmail()) {
        ProcessBulkSendingResult(*pMail, *pItem);
        return;
    }
    pItem->SetSending(false);
    pItem->SetWasSent(true);
    if (bMoveToSent)
        SortSentEMail(pItem);
    pItem->SetTime(CTime(CMailLog::Now()));
    // The encryption settings are asked for again at this point and not carried over from the time
    // the message was built.
    CEncryptionInfo settings;
    pItem->SetAutoEncrypted(pItem->MustDoAutoEncrypt(settings) && settings.HasEncryptionSettings());
}

// Decides what becomes of the queue when a thread has ended. If all entries were taken it is
// emptied. If some are left, a broken run is counted and they stay, unless retrying is switched
// off or the limit is reached. After a run that was not broken they stay without being counted.
void CMailer::ProcessSendingThreadExitedResult(int accountId, bool bBroken)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        CMailingTask& task = **it;
        if (task.accountId != accountId)
            continue;
        // Messages queued after a whole run took its last one were never
        // tried: they go in the next run without counting as interrupted.
        bool bGiveUp = task.queue->AreAllTaken();
        if (!bGiveUp && bBroken) {
            ++task.interruptedRuns;
            bGiveUp = !GetOptionFlag("RetrySendWhenBroken", true) || task.interruptedRuns >= kMaxInterruptedRuns;
        }
        // Otherwise the entries not taken wait for the next run.
        if (bGiveUp) {
            // The flags are cleared first, because the IDs of the items are read from the queue
            // that the next line empties.
            ClearSendingFlagForQueue(*task.queue);
            task.queue->RemoveAll();
        }
        break;
    }
    GetProgressDlg()->FinishRow(CMailProgressDlg::SendingKey(accountId));
    // Reset before ProcessNextTask, which may start the next thread and store it in this member;
    // the other order would wipe out the new pointer.
    m_pSendingThread = nullptr;
    ProcessNextTask();
}

void CMailer::ClearSendingFlagForQueue(const CMailSendingQueue& queue)
{
    // IDs whose item no longer exists give null from the lookup and are passed over.
    for (const CQBXID& id : queue.GetItems())
        if (auto* pItem = dynamic_cast<CMessage*>(m_pDocument->GetNodeByID(id, true, true)))
            pItem->SetSending(false);
}

// Copies what the thread needs from the account into a settings object of its own, so the thread
// is not handed the account. The queue, in contrast, is shared: the thread takes messages from the
// same object that the task goes on filling.
void CMailer::StartSendingThread(CMailingTask& task, const CQBXMailAccount& account)
{
    CMailSendingThread::Settings settings;
    settings.accountId = account.GetAccountID();
    settings.accountName = account.GetName();
    settings.smtpServer = account.GetOutgoingServer();
    settings.authentication = account.GetAuthenticationType();
    settings.allow8Bit = GetOptionFlag("Are8bitSymbolsEnabled");
    // The value selects the login for the outgoing server: 0 uses none, 1 and 2 use the incoming
    // server's user and password, and 3 uses a separate pair. Case 1 also passes on the incoming
    // server itself.
    switch (settings.authentication) {
    case 1:
        settings.pop3Server = account.GetIncomingServer();
        settings.pop3Port = account.GetIncomingPort();
        settings.pop3UseSsl = account.GetIncomingServerUsesSSL();
        settings.pop3TlsMode = account.GetIncomingTlsMode() == 1   ? CBRnTlsMode::Implicit
                               : account.GetIncomingTlsMode() == 2 ? CBRnTlsMode::StartTls
                                                                   : CBRnTlsMode::ByPort;
        // Intended: case 1 needs the incoming login as well, which case 2 fills in.
        [[fallthrough]];
    case 2:
        settings.user = account.GetIncomingLogin();
        settings.password = account.GetIncomingPassword();
        break;
    case 3:
        settings.user = account.GetOutgoingLogin();
        settings.password = account.GetOutgoingPassword();
        break;
    case 0:
        break;
    default:
        QBX_ASSERT(!"SMTPAuth");
        break;
    }
    settings.smtpPort = account.GetOutgoingPort();
    settings.timeoutMs = account.GetTimeout();
    settings.useSsl = account.GetOutgoingServerUsesSSL();
    settings.allowPlainPassword = account.GetAllowPlainPassword();
    // A mode chosen for the account holds for both of its servers.
    settings.tlsMode = account.GetIncomingTlsMode() == 1   ? CBRnTlsMode::Implicit
                       : account.GetIncomingTlsMode() == 2 ? CBRnTlsMode::StartTls
                                                           : CBRnTlsMode::ByPort;
    settings.useSpa = account.GetOutgoingServerUsesSPA();
    settings.caFile = account.GetCAFile();
    auto* pThread =
        new CMailSendingThread(std::move(settings), task.queue, m_pNotificationWnd->GetHandle(), m_pFrame);
    m_pSendingThread = pThread;
    // The object is deleted here just when the thread could not be started. Once it runs, the
    // member is simply set to null when the exit result comes in.
    if (!pThread->CreateThread()) {
        delete pThread;
        m_pSendingThread = nullptr;
    }
}

// --- Sorting and the log ------------------------------------------------------------------------

CSentItemsNode* CMailer::GetSentItems()
{
    if (!m_pDocument)
        return nullptr;
    // The node already known to the document is used first. A new one is created when there is
    // none, and SetSentItems registers it so that the next call finds it.
    if (CSentItemsNode* pSent = m_pDocument->GetSentItems())
        return pSent;
    CElement* pRoot = m_pDocument->GetRootElement();
    auto* pSent = dynamic_cast<CSentItemsNode*>(m_pDocument->CreateNode(NT_SENT_ITEMS, true));
    if (!pRoot || !pSent)
        return nullptr;
    pSent->SetCaption("Sent Items");
    pRoot->AddNode(pSent);
    m_pDocument->SetSentItems(pSent);
    return pSent;
}

// Picks the target in two steps. With MoveToDeliveryWhenForward, a matching delivery node or the
// group that holds the item comes first; the document's own sent folder is used when neither is
// found. MoveToSentItems then decides whether a sent folder is used at all. False means that the
// item stayed where it was.
bool CMailer::SortSentEMail(CMessage* pItem)
{
    if (!pItem)
        return false;
    CNode* pParent = pItem->GetParent();
    CDeliveryNode* pDelivery = nullptr;
    CElement* pGroup = nullptr;
    if (GetOptionFlag("MoveToDeliveryWhenForward")) {
        pDelivery = FindDeliveryForMessage(pItem, false);
        if (pParent && pParent->GetNodeType() == NT_GROUP_DELIVERY)
            pGroup = dynamic_cast<CElement*>(pParent);
    }
    const bool bToSent = GetOptionFlag("MoveToSentItems");
    CElement* pTarget = nullptr;
    if (!pGroup && !pDelivery) {
        if (!bToSent)
            return false;
        pTarget = GetSentItems();
    } else if (bToSent) {
        // The group takes precedence over the delivery node. The first sent folder found among its
        // children is used, and if there is none a new one is added there.
        CElement* pIn = pGroup ? pGroup : pDelivery;
        for (int i = 0; i < pIn->GetChildrenCount() && !pTarget; ++i) {
            CNode* pChild = pIn->GetChildren(0).GetNode(i);
            if (pChild->GetNodeType() == NT_SENT_ITEMS)
                pTarget = dynamic_cast<CElement*>(pChild);
        }
        if (!pTarget) {
            if (auto* pNew = dynamic_cast<CElement*>(m_pDocument->CreateNode(NT_SENT_ITEMS, true))) {
                pNew->SetCaption("Sent Items");
                pIn->AddNode(pNew);
                pTarget = pNew;
            } else {
                pTarget = pDelivery;
            }
        }
    } else {
        // Without a sent folder the item goes into the delivery node itself. An item in a group
        // with no matching delivery node has no target then and stays in its group.
        pTarget = pDelivery;
    }
    // An item that already lies in the target is neither moved nor logged a second time.
    if (!pTarget || pTarget == pParent)
        return false;
    LogSentEmailInOutline(pTarget, pItem);
    pTarget->MoveNode(0, pItem);
    return true;
}

void CMailer::LogSentEmailInOutline(CElement* pTarget, CMessage* pItem)
{
    if (!pItem || !GetOptionFlag("LogMailSending"))
        return;
    PrependToLogNote(kSentLogCaption, LogStamp() + " message '" + pItem->GetSubject() + "' to " + pItem->GetTo() +
                                          " placed into " + GetNodeCaptionPath(pTarget) + "\r\n");
}
