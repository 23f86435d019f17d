/*
 * Takes one note through a fixed course: create the control, load the HTML, bring back lost
 * pictures, save. The control posts its navigation and document messages to this window, and
 * WindowProc answers them with LoadHTML and RestorePictures. m_bLoaded is the gate they share:
 * until the note's HTML has reached the document, saving, editing commands and font requests leave
 * note and page alone. m_Inserted decides which files may be shown and later stored, while
 * m_Restored lets SaveContent undo the addresses that RestorePictures swapped in.
 */
#include "itempanes/HTMLNoteWnd.h"

#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageData.h"
#include "foundation/HTML2Text.h"
#include "foundation/QBXException.h"
#include "itempanes/CharFormat.h"
#include "itempanes/ItemPaneMessages.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/notifycodes.h"
#include "platform/wintypes/activatemessages.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/TextHelpers.h"

#include <mutex>

namespace {

// Each row ties a menu command id to a browser command and says whether its menu item shows a
// check mark. RouteEditingCommand walks the rows until it meets command 0, so new rows go above
// the last one.
const CHTMLNoteWnd::SEditingCommand kCommands[] = {
    {32784, browser::IDM_BOLD, true},
    {32786, browser::IDM_ITALIC, true},
    {32788, browser::IDM_UNDERLINE, true},
    {32787, browser::IDM_STRIKETHROUGH, true},
    {40248, browser::IDM_UNORDERLIST, true},
    {40270, browser::IDM_ORDERLIST, true},
    {40345, browser::IDM_JUSTIFYLEFT, true},
    {40344, browser::IDM_JUSTIFYCENTER, true},
    {40346, browser::IDM_JUSTIFYRIGHT, true},
    {57635, browser::IDM_CUT, false},
    {57634, browser::IDM_COPY, false},
    {57637, browser::IDM_PASTE, false},
    {40245, browser::IDM_OUTDENT, false},
    {40246, browser::IDM_INDENT, false},
    {40594, browser::IDM_FONT, false},
    {57642, browser::IDM_SELECTALL, false},
    {57643, browser::IDM_UNDO, false},
    {57644, browser::IDM_REDO, false},
    {40266, browser::IDM_IMAGE, false},
    {40265, browser::IDM_HYPERLINK, false},
    {0, 0, false},
};

}  // namespace

const CHTMLNoteWnd::SEditingCommand* CHTMLNoteWnd::DHtmlEditingCmdMap()
{
    return kCommands;
}

CHTMLNoteWnd::CHTMLNoteWnd() = default;

CHTMLNoteWnd::~CHTMLNoteWnd() = default;

// Null when the window has no node or one of another kind; callers test for it.
CHTMLNoteNode* CHTMLNoteWnd::GetHTMLNoteNode() const
{
    return dynamic_cast<CHTMLNoteNode*>(GetNode());
}

// CIECtrl::Create calls this through IControlSiteOwner once its document exists. The new site goes
// into the control's own pointer, so the control owns it and this window keeps no reference.
BOOL CHTMLNoteWnd::CreateControlSite(std::unique_ptr<CQBXControlSite>* ppSite)
{
    QBX_ASSERT(ppSite != NULL);
    if (ppSite)
        *ppSite = std::make_unique<CQBXControlSite>(this);
    return TRUE;
}

browser::SContentPolicy CHTMLNoteWnd::MakePolicy() const
{
    // A note reads the pictures the user put into it and its restored
    // copies in the private temporary folder; nothing from the network.
    browser::SContentPolicy policy;
    policy.localFolders.push_back(xdg::GetPrivateTempFolder());
    // The policy is built afresh from the present state on each call, so a change to m_Inserted
    // reaches the document only through another SetPolicy.
    policy.localFiles.assign(m_Inserted.begin(), m_Inserted.end());
    if (CHTMLNoteNode* note = GetHTMLNoteNode()) {
        const CImageContainer& images = note->GetHTMLData().GetImages();
        for (int i = 0; i < images.GetImagesCount(); ++i)
            policy.localFiles.push_back(images.GetImage(i)->GetPath());
    }
    return policy;
}

// The path is recorded before MakePolicy runs, because MakePolicy reads the set. SaveContent later
// looks up the path it gets from the picture's address by exact comparison, so a differently
// spelled path would not be stored with the note.
void CHTMLNoteWnd::AllowInsertedFile(const std::string& path)
{
    m_Inserted.insert(path);
    if (browser::IBrowserDocument* document = m_IECtrl.GetDHtmlDocument())
        document->SetPolicy(MakePolicy());
}

int CHTMLNoteWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // A control that cannot be created does not fail the window: the note's text takes its place
    // and creation goes on.
    if (!m_IECtrl.Create("CHTMLNoteWnd", WS_CHILD | WS_VISIBLE, RECT {}, this, IDC_IE_CTRL, MakePolicy()))
        ShowFallback(m_IECtrl.GetFailure());
    if (CHTMLNoteNode* note = GetHTMLNoteNode())
        SetWindowText(note->GetCaption());
    // Both children are created with an empty rectangle. The posted message gives them their place
    // after creation has returned, without waiting for a size change.
    PostMessage(WM_QB_POST_RESIZE, 0, 0);
    return 0;
}

// A default line replaces an empty reason, so GetFallbackReason has something to say whenever the
// fallback is shown.
void CHTMLNoteWnd::ShowFallback(const std::string& why)
{
    m_csFallback = why.empty() ? std::string("The web browser component is missing.") : why;
    std::string text;
    if (CHTMLNoteNode* note = GetHTMLNoteNode())
        HTML2Text(note->GetHTMLData().GetHTML(), text);
    m_pFallback = std::make_unique<CEdit>();
    if (m_pFallback->CreateEx(0, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY,
                              m_csFallback + "\r\nThe note is shown as its text and cannot be changed here.\r\n\r\n" + text,
                              RECT {}, this, IDC_FALLBACK))
        m_pFallback->SetReadOnly(TRUE);
}

void CHTMLNoteWnd::RepositionBrowser()
{
    RECT client {};
    GetClientRect(&client);
    // Leaves a border of 5 on each side, below the caption bar unless maximized. A maximized
    // client area of 300 by 200 gives 5, 5, 295, 195.
    RECT place {client.left + 5, (IsMaximized() ? 0 : kCaptionHeight) + 5, client.right - 5, client.bottom - 5};
    // A client area 6 wide gives left 5 and right 1; right is raised to 5, so the width becomes
    // zero instead of negative. The height is treated alike.
    if (place.right < place.left)
        place.right = place.left;
    if (place.bottom < place.top)
        place.bottom = place.top;
    // The control's window goes first; the edit box is used when there is none, and may itself be
    // missing.
    CWnd* child = m_IECtrl.GetSafeHwnd() ? static_cast<CWnd*>(&m_IECtrl) : m_pFallback.get();
    if (child && child->GetSafeHwnd())
        child->MoveWindow(&place, TRUE);
}

void CHTMLNoteWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    RepositionBrowser();
}

// Runs on each completed navigation, but m_bLoaded lets the HTML in once, so a later navigation
// message cannot overwrite the user's edits with the stored note.
void CHTMLNoteWnd::LoadHTML()
{
    CHTMLNoteNode* note = GetHTMLNoteNode();
    if (m_bLoaded || !note)
        return;
    // Only a load that reached the document counts: saving before it would
    // store the empty start document over the note.
    if (m_IECtrl.SetDocumentHTML(note->GetHTMLData().GetHTML()) != S_OK)
        return;
    m_bLoaded = true;
    // A read-only note is shown, not edited.
    if (const CElement* element = GetElement(); element && element->GetIsReadOnly())
        m_IECtrl.SetDesignMode(false);
}

void CHTMLNoteWnd::RestorePictures()
{
    CHTMLNoteNode* note = GetHTMLNoteNode();
    browser::IBrowserDocument* document = m_IECtrl.GetDHtmlDocument();
    if (!m_bLoaded || !note || !document)
        return;
    // The pictures of the HTML just loaded, once the document has them.
    document->Flush();
    CImageContainer& images = note->GetHTMLData().GetImages();
    const std::string folder = xdg::GetPrivateTempFolder();
    // The position in this list is also the index given to SetImageSource, so the list is taken
    // once and not refreshed while addresses are being changed.
    const std::vector<std::string> sources = document->GetImageSources();
    bool restored = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string path = Url2Path(sources[i]);
        // A picture whose file still exists keeps its address. This also passes over sources that
        // already point to a restored copy.
        if (path.empty() || FileSystem::FileExists(path.c_str()))
            continue;
        // Without a record, or with a record that holds no bytes, there is nothing to write out
        // and the address stays as it is.
        CImageData* image = images.FindImage(path);
        if (!image || image->GetFileLength() == 0)
            continue;
        const std::string extension = FileSystem::ExtractExtension(path);
        // A lost cat.png starts from the name img.png in the temporary folder, before a unique
        // name is sought.
        std::string copy = folder + "/img" + (extension.empty() ? std::string() : "." + extension);
        try {
            if (!FileSystem::MakeUniqueFileName(copy))
                continue;
            // The record keeps the name the note knows it by.
            const std::string name = image->GetPath();
            image->SaveToFile(copy.c_str());
            image->SetPath(name);
        } catch (const CQBXException& error) {
            _brtrace_("HTML note - a picture cannot be restored: %s\n", error.GetErrorMessage().c_str());
            continue;
        }
        const std::string url = Path2Url(copy);
        // Keyed by the address now shown, with the document's former address as the value, so that
        // SaveContent can turn it back.
        m_Restored[url] = sources[i];
        restored = true;
        document->SetImageSource(i, url);
    }
    if (restored)
        document->SetPolicy(MakePolicy());
}

// Reads the document, puts the former addresses back, stores the HTML, then adds the pictures that
// are new. The replacement search moves on by the length of the text just put in: after a 20
// character name at position 100 it resumes at 120, so a name that contains the shown address is
// not replaced again.
void CHTMLNoteWnd::SaveContent()
{
    CHTMLNoteNode* note = GetHTMLNoteNode();
    browser::IBrowserDocument* document = m_IECtrl.GetDHtmlDocument();
    if (!note || !document || !m_bLoaded)
        return;
    // Held until the end, so that the HTML and its pictures change under one lock.
    std::lock_guard<std::recursive_mutex> lock(note->GetMutex());
    std::string html;
    // A failed read returns before anything is stored, leaving the note as it was.
    if (m_IECtrl.GetDocumentHTML(html) != S_OK)
        return;
    // Restored copies are temporary: the note keeps its own names for them.
    for (const auto& [shown, known] : m_Restored)
        for (std::size_t at = 0; (at = html.find(shown, at)) != std::string::npos; at += known.size())
            html.replace(at, shown.size(), known);
    CHTMLData& data = note->GetHTMLData();
    data.SetHTML(html.c_str());
    CImageContainer& images = data.GetImages();
    for (const std::string& source : document->GetImageSources()) {
        // The document still reports the temporary address here, since only the HTML string was
        // changed. The note already has this picture.
        if (m_Restored.count(source))
            continue;
        const std::string path = Url2Path(source);
        // Only files the user put in are read; a path in pasted HTML is not.
        if (path.empty() || images.HasImage(path) || !m_Inserted.count(path))
            continue;
        CImageData* image = images.AddNewImage();
        try {
            image->LoadFromFile(path.c_str());
        } catch (const CQBXException& error) {
            // The entry was added before the read and stays after a failure, so it is given its
            // path here and has a name even without bytes.
            image->SetPath(path);
            _brtrace_("HTML note - a picture cannot be read: %s\n", error.GetErrorMessage().c_str());
        }
    }
    // Reached after both HTML and pictures are stored; the early returns leave the flag alone.
    document->SetDirty(false);
}

BOOL CHTMLNoteWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (!m_bLoaded)
        return FALSE;
    if (code < CN_UPDATE_COMMAND_UI)
        return CElementWnd::OnCmdMsg(id, code, extra, info);
    // A disabled editing command also answers TRUE and ends here. The base class sees an id from
    // the table only when running the command did not give S_OK.
    if (m_IECtrl.RouteEditingCommand(kCommands, id, code, extra, info))
        return TRUE;
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}

void CHTMLNoteWnd::OnGetCharFormat(NMHDR* header, LRESULT* result)
{
    auto* notify = reinterpret_cast<NMCHARFORMAT*>(header);
    // A zero mask tells the font box that no field of the format is valid.
    if (!m_bLoaded)
        notify->cf.dwMask = 0;
    else
        m_IECtrl.GetSelectionCharFormat(notify->cf, 1);
    if (result)
        *result = 1;
}

void CHTMLNoteWnd::OnSetCharFormat(NMHDR* header, LRESULT* result)
{
    if (m_bLoaded)
        m_IECtrl.SetSelectionCharFormat(reinterpret_cast<NMCHARFORMAT*>(header)->cf, 1);
    if (result)
        *result = 1;
}

// The answer is S_OK even if the menu cannot be loaded, which keeps the browser's own menu from
// appearing. The chosen command goes to this window.
HRESULT CHTMLNoteWnd::ShowContextMenu(DWORD, const POINT& screen)
{
    CMenu menu;
    if (menu.LoadMenu(IDR_HTML_CONTEXT_MENU)) {
        if (HMENU popup = menu.GetSubMenu(1))
            ::TrackPopupMenu(popup, TPM_LEFTALIGN, screen.x, screen.y, 0, GetSafeHwnd(), nullptr);
    }
    return S_OK;
}

LRESULT CHTMLNoteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The test against 0 here and below keeps message 0 from matching if one of these message ids
    // is 0.
    if (message != 0 && message == WM_QB_POST_RESIZE) {
        RepositionBrowser();
        return 0;
    }
    // Posted by the control, so the HTML is replaced after the browser's event has returned, not
    // within it.
    if (message != 0 && message == WM_QB_NAVIGATION_COMPLETED) {
        LoadHTML();
        return 0;
    }
    if (message != 0 && message == WM_QB_DOCUMENT_COMPLETED) {
        RestorePictures();
        return 0;
    }
    if (message == WM_MOUSEACTIVATE) {
        // With the font box focused, a click into the note only brings the
        // focus back to the note.
        if (m_IECtrl.GetSafeHwnd())
            m_IECtrl.SetFocus();
        // Activates the window and discards the click, so the selection in the note is not moved
        // by it.
        if (m_bFontBoxFocus)
            return MA_ACTIVATEANDEAT;
        return CElementWnd::WindowProc(message, wParam, lParam);
    }
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Other senders, and other codes from the font box, go on to the base class.
        if (header->idFrom == CIECtrl::kFontBoxId) {
            LRESULT result = 0;
            switch (header->code) {
            case charformat::kGetCharFormat:
                OnGetCharFormat(header, &result);
                return result;
            case charformat::kSetCharFormat:
                OnSetCharFormat(header, &result);
                return result;
            case NM_SETFOCUS:
                m_bFontBoxFocus = true;
                return 0;
            case NM_KILLFOCUS:
                m_bFontBoxFocus = false;
                return 0;
            // Return in the font box hands the keyboard back to the note.
            case NM_RETURN:
                if (m_IECtrl.GetSafeHwnd())
                    m_IECtrl.SetFocus();
                return 0;
            default:
                break;
            }
        }
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}
