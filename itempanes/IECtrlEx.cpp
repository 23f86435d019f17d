/*
 * Carries a message body into the browser document and back again. When the blank start page
 * completes, a posted message leads to LoadBody, which chooses the HTML, blocks web references if
 * asked and hands it to the document. AfterLoad then sets m_bLoaded and applies what was asked for
 * earlier, such as read-only mode, search marks and a waiting find. SaveContent goes the other way
 * and rewrites picture addresses as it stores them. The set of inserted files serves both
 * directions: the request policy lets the document read them, and saving copies them.
 */
#include "itempanes/IECtrlEx.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/texts/HTMLPictureSources.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Node.h"
#include "foundation/QBXException.h"
#include "itempanes/CharFormat.h"
#include "itempanes/HTMLMailText.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/ItemPaneMessages.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/menu.h"
#include "platform/ui/notifycodes.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The status bar's text: the message carries its address, so it lives on.
char g_statusText[CIECtrlEx::kStatusTextSize];

// Compares up to the prefix's terminator; a text shorter than the prefix fails at the size test.
// The casts matter because tolower is undefined for negative char values, which bytes above 127
// give where char is signed.
bool StartsNoCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

browser::SContentPolicy CIECtrlEx::MakePolicy(const std::string& attachmentFolder, bool blockExternal,
                                              const std::set<std::string>& inserted)
{
    browser::SContentPolicy policy;
    policy.bRemote = !blockExternal;
    // The attachment folder first: bare names in the body resolve there.
    if (!attachmentFolder.empty())
        policy.localFolders.push_back(attachmentFolder);
    // The temporary folder is readable even when there is no attachment folder yet.
    policy.localFolders.push_back(xdg::GetPrivateTempFolder());
    policy.localFiles.assign(inserted.begin(), inserted.end());
    return policy;
}

// Builds the whole policy afresh from the fields. SetAttachmentFolder stores the folder without
// telling the document, so a new folder or a changed block flag takes effect here; without a
// document the call does nothing.
void CIECtrlEx::ApplyPolicy()
{
    if (browser::IBrowserDocument* document = GetDHtmlDocument())
        document->SetPolicy(MakePolicy(m_csFolder, m_bBlockExternalImages, m_Inserted));
}

// The path is kept exactly as given, and SaveContent looks it up by the same string before it
// copies the file. Adding a path twice has no effect, as the container is a set.
void CIECtrlEx::AllowInsertedFile(const std::string& path)
{
    m_Inserted.insert(path);
    ApplyPolicy();
}

// Built once, on the first call, from the note window's table. The vector is static, so the
// returned pointer stays valid after the call.
const CIECtrl::SEditingCommand* CIECtrlEx::DHtmlEditingCmdMap()
{
    static const std::vector<SEditingCommand> map = [] {
        std::vector<SEditingCommand> commands;
        for (const SEditingCommand* entry = CHTMLNoteWnd::DHtmlEditingCmdMap(); entry->command != 0; ++entry) {
            commands.push_back(*entry);
            if (entry->id == 57637)
                commands.push_back({42958, browser::IDM_PASTE, false});
        }
        // The loop stops before the source table's end mark, so the copy needs its own: whoever
        // walks the map stops at command 0.
        commands.push_back({0, 0, false});
        return commands;
    }();
    return map.data();
}

// Before the blank page has completed the flag is merely stored; AfterLoad reads it and sets the
// design mode then.
void CIECtrlEx::SetReadOnly(bool on)
{
    m_bReadOnly = on;
    if (m_bNavigated)
        SetDesignMode(!on);
}

void CIECtrlEx::AfterLoad()
{
    // Set before the calls below, because FixUpDocument skips the pictures and Find merely stores
    // its request while this is false.
    m_bLoaded = true;
    SetDesignMode(!m_bReadOnly);
    if (!m_csComposeSettings.empty() && !m_bReadOnly)
        ExecCommand(browser::IDM_COMPOSESETTINGS, m_csComposeSettings);
    browser::IBrowserDocument* document = GetDHtmlDocument();
    if (document && !m_SearchKeys.empty())
        document->HighlightText(m_SearchKeys, m_bScrollToKey);
    if (document)
        document->Flush();
    FixUpDocument(true);
    if (m_bFindPending) {
        m_bFindPending = false;
        Find(m_csFindText, m_bFindMatchCase);
    }
}

bool CIECtrlEx::Find(const std::string& text, bool matchCase)
{
    browser::IBrowserDocument* document = GetDHtmlDocument();
    if (!document)
        return false;
    // The request waits in the fields and AfterLoad runs it; a second find before the load
    // replaces the first.
    if (!m_bLoaded) {
        m_bFindPending = true;
        m_csFindText = text;
        m_bFindMatchCase = matchCase;
        return true;
    }
    return document->FindText(text, matchCase);
}

void CIECtrlEx::ShowSearchKeys(const std::vector<std::string>& keys, bool scroll)
{
    // The keys are kept even when they are shown at once, so that AfterLoad marks them again after
    // LoadPendingHTML has replaced the body.
    m_SearchKeys = keys;
    m_bScrollToKey = scroll;
    if (browser::IBrowserDocument* document = GetDHtmlDocument(); document && m_bLoaded)
        document->HighlightText(keys, scroll);
}

BOOL CIECtrlEx::OnNavigateComplete2(const std::string&)
{
    m_bNavigated = true;
    // The document's answers come through the event loop, which does not
    // deliver them inside this event: the body is loaded from a message.
    if (!m_bLoaded && GetSafeHwnd())
        PostMessage(WM_QB_NAVIGATION_COMPLETED, 0, 0);
    return TRUE;
}

void CIECtrlEx::OnGetCharFormat(NMHDR* header, LRESULT* result)
{
    auto* notify = reinterpret_cast<NMCHARFORMAT*>(header);
    // A mask of 0 marks no field of the format as valid, so the font box gets no font from a
    // document without its body.
    if (!m_bLoaded)
        notify->cf.dwMask = 0;
    else
        GetSelectionCharFormat(notify->cf, kFontSizeScale);
    if (result)
        *result = 1;
}

void CIECtrlEx::OnSetCharFormat(NMHDR* header, LRESULT* result)
{
    // A read-only or unloaded body ignores the new font, yet the notification is still answered
    // with 1.
    if (m_bLoaded && !m_bReadOnly)
        SetSelectionCharFormat(reinterpret_cast<NMCHARFORMAT*>(header)->cf, kFontSizeScale);
    if (result)
        *result = 1;
}

LRESULT CIECtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Should the message value be 0, the first test keeps a plain WM_NULL from starting the load.
    if (message != 0 && message == WM_QB_NAVIGATION_COMPLETED) {
        LoadBody();
        return 0;
    }
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == kFontBoxId) {
            LRESULT result = 0;
            if (header->code == charformat::kGetCharFormat) {
                OnGetCharFormat(header, &result);
                return result;
            }
            if (header->code == charformat::kSetCharFormat) {
                OnSetCharFormat(header, &result);
                return result;
            }
            // Enter in the font box puts the focus back into the body.
            if (header->code == NM_RETURN) {
                SetFocus();
                return 0;
            }
        }
    }
    return CIECtrl::WindowProc(message, wParam, lParam);
}

// Runs at most once to success: m_bLoaded stops a repeated message, and the early returns leave it
// false. Pending HTML wins over the message data and is used up here.
void CIECtrlEx::LoadBody()
{
    if (m_bLoaded || !GetSafeHwnd())
        return;
    std::string html;
    if (!m_strPendingHTML.empty()) {
        html = m_strPendingHTML;
        m_strPendingHTML.clear();
    } else if (!m_pData) {
        QBX_ASSERT(!"pData");
        return;
    } else if (m_pData->GetType() != CMsgData::MDT_HTML) {
        // The message's body becomes HTML, as the window's kind says.
        if (!m_pData->Convert(CMsgData::MDT_HTML))
            return;
        m_pData->GetHTMLData(html);
    } else {
        m_pData->GetHTMLData(html);
        // Text is shown as text: markup in it is not taken for markup.
        if (html.empty())
            html = htmlmail::PlainTextAsHTML(m_pData->GetPlainText());
    }
    // Has to come before SetDocumentHTML, so that the document receives the references already
    // blocked.
    if (m_bBlockExternalImages)
        html = htmlmail::BlockExternalReferences(html);
    if (SetDocumentHTML(html) != S_OK)
        return;
    AfterLoad();
    if (m_bFindPending) {
        m_bFindPending = false;
        ExecIfEnabled(browser::IDM_FIND);
    }
}

BOOL CIECtrlEx::OnDocumentComplete(const std::string&)
{
    // The body reaches the document after the blank page completed: the
    // repair runs with the load.
    return TRUE;
}

// Does not test m_bLoaded, so it can replace a body that is already shown. Unlike LoadBody it
// keeps m_strPendingHTML, and AfterLoad repeats the marks, the picture repair and the design mode
// for the new content.
bool CIECtrlEx::LoadPendingHTML()
{
    const std::string html =
        m_bBlockExternalImages ? htmlmail::BlockExternalReferences(m_strPendingHTML) : m_strPendingHTML;
    if (SetDocumentHTML(html) != S_OK)
        return false;
    AfterLoad();
    return true;
}

void CIECtrlEx::FixUpDocument(bool registerDesigner)
{
    browser::IBrowserDocument* document = GetDHtmlDocument();
    if (m_bLoaded && document) {
        // The list is a copy taken up front, and its index is what SetImageSource expects;
        // changing one address does not shift the others.
        const std::vector<std::string> sources = document->GetImageSources();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::string& src = sources[i];
            std::string file;
            // The four characters of the scheme are cut off: "cid:img1" is looked up as "img1".
            // Without an attachment list the index is -1 and the picture keeps its address.
            if (StartsNoCase(src, "cid:")) {
                // A picture sent with the message, by its content identifier.
                const int index = m_pAttachments ? m_pAttachments->FindContentID(src.substr(4)) : -1;
                if (index >= 0)
                    file = m_pAttachments->GetAt(index)->GetFilePath();
            } else if (const std::string path = htmlmail::PictureSourcePath(src);
                       !path.empty() && !FileSystem::FileExists(path.c_str()) && m_pAttachments) {
                // A picture whose file is gone: the object that came from it.
                const int index = m_pAttachments->FindOriginalPath(path);
                if (index >= 0)
                    file = m_pAttachments->GetAt(index)->GetFilePath();
            }
            if (!file.empty())
                document->SetImageSource(i, Path2Url(file));
        }
    }
    if (registerDesigner)
        GetDesigner().SetRegistered(true);
}

bool CIECtrlEx::SaveContent(CMsgData* message, CTXAttachments* attachments, CNode* node, bool removeAll)
{
    if (!node || !node->GetQBX()) {
        QBX_ASSERT(!"pQBX!=NULL");
        CQBXException::RaiseError("pQBX!=NULL", nullptr, "IECtrlEx", -1);
    }
    std::string folder;
    try {
        folder = CTXAttachment::MakeAttachmentFolderOf(*node);
    } catch (const CQBXException&) {
        // Saving goes on without a folder; the callback below then records pictures by their path
        // and copies nothing.
        folder.clear();
    }
    if (!message)
        return false;
    QBX_ASSERT(attachments && "pAtts");
    browser::IBrowserDocument* document = GetDHtmlDocument();
    if (!attachments || !document || !m_bLoaded)
        return false;
    document->Flush();
    std::string html;
    if (GetDocumentHTML(html) != S_OK || html.empty()) {
        _brtrace_("CIECtrlEx::SaveContent failed\n");
        return false;
    }
    // The prefix goes first: the pass below writes addresses escaped.
    html = htmlmail::RemoveBlockedPrefix(html);
    // Done after the HTML was read successfully, so a failed read leaves the old attachments in
    // place.
    if (removeAll)
        attachments->RemoveAll(true);
    // The callback answers true where it has given src a new value and false where the address
    // stays as it was.
    RewriteHtmlPictureSources(html, [&](std::string& src) {
        const std::string path = htmlmail::PictureSourcePath(src);
        if (path.empty())
            return false;
        if (folder.empty() || !FileSystem::IsFullPath(path)) {
            attachments->Add(new CTXPictureAttachment(node, -1, path));
            return false;
        }
        auto* picture = new CTXPictureAttachment(node, -1, path);
        std::string name = FileSystem::ExtractFile(path);
        if (!FileSystem::IsPathInFolder(path, folder)) {
            // Only a file the user put in is read; a path that came with
            // received or pasted HTML stays unread.
            if (!m_Inserted.count(path)) {
                delete picture;
                return false;
            }
            try {
                name = FileSystem::ExtractFile(picture->CopyFileInto(folder));
            } catch (const CQBXException&) {
                _brtrace_("HTML message - CIECtrlEx::SaveContent - Cannot copy file to the attachment folder\n");
            }
        }
        picture->SetFilePath(FileSystem::CreateFilePath(folder.c_str(), name.c_str()));
        attachments->Add(picture);
        // With an inserted /p/x.png copied into the folder as x.png, the source becomes "x.png". A
        // bare name finds its file again because MakePolicy lists the attachment folder first.
        src = name;
        return true;
    });
    message->SetHTMLData(html.c_str(), false);
    message->SetPlainText(document->GetBodyText());
    m_bModified = false;
    document->SetDirty(false);
    return true;
}

std::string CIECtrlEx::GetCharset() const
{
    browser::IBrowserDocument* document = GetDHtmlDocument();
    return document ? document->GetCharset() : std::string();
}

HMENU CIECtrlEx::LoadContextMenu()
{
    CMenu loaded;
    if (!loaded.LoadMenu(IDR_CONTEXT_MENU))
        return nullptr;
    HMENU html = loaded.GetSubMenu(1);
    // CMenu destroys its menu with the submenus still attached when it goes out of scope.
    // RemoveMenu detaches the submenu without destroying it, so the handle survives for the
    // caller.
    if (html)
        ::RemoveMenu(loaded.m_hMenu, 1, MF_BYPOSITION);
    return html;
}

HRESULT CIECtrlEx::ShowContextMenu(DWORD, const POINT& screen)
{
    CWnd* parent = GetParent();
    QBX_ASSERT(parent && "NULL != pParent");
    if (!parent)
        CQBXException::RaiseError("NULL != pParent", nullptr, "IECtrlEx", -1);
    // Sent, not posted, so the parent has dealt with the menu before the browser gets its answer.
    // The coordinates travel as two 16-bit words, as WM_CONTEXTMENU expects.
    parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                        MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return S_OK;
}

HRESULT CIECtrlEx::GetDropTarget(const std::vector<std::string>& files)
{
    if (!m_pCallback || files.empty())
        return S_FALSE;
    m_pCallback->OnFilesDropped(files);
    return S_OK;
}

// The order decides who gets a key: the parent's key notification, then Esc, then Delete, then the
// surrounding windows. S_FALSE hands the key back to the document, so ordinary typing has to fall
// through to it.
HRESULT CIECtrlEx::TranslateAccelerator(const MSG& message)
{
    if (message.message != WM_KEYDOWN)
        return S_FALSE;
    CWnd* parent = GetParent();
    const UINT key = static_cast<UINT>(message.wParam);
    if (parent &&
        SendKeyNotification(*parent, parent->GetSafeHwnd(), GetDlgCtrlID(), key, message.lParam))
        return S_OK;
    if (key == VK_ESCAPE) {
        if (parent)
            parent->SendMessage(WM_COMMAND, CElementWnd::ID_ELEMENT_ESCAPE, 0);
        return S_OK;
    }
    // When the document cannot delete, the key is not taken here and goes on to the windows around
    // the body.
    if (key == VK_DELETE && ExecIfEnabled(browser::IDM_DELETE))
        return S_OK;
    // As the platform's loop offers every key: the windows around the body
    // (Ctrl+Enter of the e-mail window, the frame's accelerators).
    MSG walked = message;
    // The copy is addressed to the parent, so that the walk starts there and not at this control.
    walked.hwnd = parent ? parent->GetSafeHwnd() : nullptr;
    return parent && CWnd::WalkPreTranslateTree(&walked) ? S_OK : S_FALSE;
}

void CIECtrlEx::OnLinkHovered(const std::string& url)
{
    LPARAM text = 0;
    if (!url.empty()) {
        // At most 2084 bytes are copied, which leaves room for the terminator in the 2085-byte
        // buffer; a longer address is cut.
        const std::size_t n = std::min(url.size(), kStatusTextSize - 1);
        std::memcpy(g_statusText, url.data(), n);
        g_statusText[n] = '\0';
        text = reinterpret_cast<LPARAM>(g_statusText);
    }
    // Posted, so the text is read after this method has returned. A second hover before that
    // overwrites the buffer, and both messages then show the later address; a null text clears the
    // bar.
    PostThreadMessage(GetCurrentThreadId(), WM_QBX_STATUSBAR_SHOW, 0, text);
}
