// CIECtrlEx: the browser control host that shows and edits the body of an
// HTML e-mail inside the e-mail window. It loads the message body into the
// document, with web references of pictures and style links blocked unless
// the e-mail window allows them (the document's request policy refuses
// them as well); it points pictures kept with the message (by content
// identifier or by the file they came from) at their files; it stores the
// document back into the message, copying pictures the user inserted into
// the item's attachment folder and keeping a plain-text copy; a clicked
// link goes to the user's programs through the opener's safe form; dropped
// files go to the e-mail window. User-interface thread only.
#pragma once

#include "itempanes/IECtrl.h"

#include <set>
#include <string>
#include <vector>

class CMsgData;
class CNode;
class CTXAttachments;

// The e-mail window's side: the files dropped on the body.
class IECallback {
public:
    virtual ~IECallback() = default;
    virtual void OnFilesDropped(const std::vector<std::string>& files) = 0;
};

class CIECtrlEx : public CIECtrl, public browser::CDocHostUIHandlerDefaults {
public:
    static constexpr UINT IDR_CONTEXT_MENU = 636;

    CIECtrlEx() = default;

    // The host's menu for an HTML body (the second submenu of its editor
    // menu), the caller's to destroy; null when the host has none.
    static HMENU LoadContextMenu();

    // The message body has been put into the document.
    bool m_bLoaded = false;
    // A find asked before the body was loaded.
    bool m_bFindPending = false;
    CMsgData* m_pData = nullptr;
    CTXAttachments* m_pAttachments = nullptr;
    IECallback* m_pCallback = nullptr;
    std::string m_strPendingHTML;
    bool m_bBlockExternalImages = false;
    // Sent as the compose settings once the body is loaded.
    std::string m_csComposeSettings;

    // The note window's map and ID_EDIT_PASTE's second command.
    static const SEditingCommand* DHtmlEditingCmdMap();
    // The blank start document has completed.
    bool IsNavigated() const { return m_bNavigated; }
    // A read-only body is shown, not edited.
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_bReadOnly; }

    // What a mail body may load: no scripts, no navigation; files of the
    // attachment folder, the private temporary folder and the pictures the
    // user inserted; web pictures only when they are not blocked.
    static browser::SContentPolicy MakePolicy(const std::string& attachmentFolder, bool blockExternal,
                                              const std::set<std::string>& inserted);
    void SetAttachmentFolder(const std::string& folder) { m_csFolder = folder; }
    // A picture file the user chose to insert or dropped: it may be read and
    // kept with the message.
    void AllowInsertedFile(const std::string& path);
    // The document's request policy follows the block flag and the folders.
    void ApplyPolicy();

    // Loads the pending HTML into a ready document, blocked as the flag
    // says (a reload must not show what the first load kept out).
    bool LoadPendingHTML();
    // Points the pictures at their files; with registerDesigner, clicked
    // links go to the user's programs from now on.
    void FixUpDocument(bool registerDesigner);
    // Stores the document into the message: its HTML without the blocking
    // prefix, its pictures as the message's embedded objects (an inserted
    // picture copied into the folder under a free name, its source the bare
    // name), its plain text. False, and the message unchanged, when the
    // document cannot be read; raises "pQBX!=NULL" for a node in no
    // document.
    bool SaveContent(CMsgData* message, CTXAttachments* attachments, CNode* node, bool removeAll);
    std::string GetCharset() const;
    // The host's font box asks for the selection's font (face, and HTML
    // size 1 to 7 as 80 times the size; mask 0 before the body is loaded)
    // or applies one (the height divided by 80). Both answer 1.
    void OnGetCharFormat(NMHDR* header, LRESULT* result);
    void OnSetCharFormat(NMHDR* header, LRESULT* result);
    static constexpr LONG kFontSizeScale = 80;
    // The search keys shown in the body (none: no marks), in the document
    // now or, before it is loaded, once it is; with scroll the first hit is
    // brought into view. The marks are never stored.
    void ShowSearchKeys(const std::vector<std::string>& keys, bool scroll);
    // The next hit of the text selected and shown; before the body is
    // loaded the find waits for it (true).
    bool Find(const std::string& text, bool matchCase);

    // The host's menu goes to the e-mail window: S_OK, the browser shows
    // none.
    HRESULT ShowContextMenu(DWORD id, const POINT& screen) override;
    // Dropped files go to the e-mail window and nothing reaches the
    // document.
    HRESULT GetDropTarget(const std::vector<std::string>& files) override;
    // A key in the body goes to the e-mail window first (kKeyNotification);
    // one it did not take: Esc ends editing (the element window's Esc
    // command), Delete deletes in the document, any other is offered to the
    // windows around the body. S_OK when taken.
    HRESULT TranslateAccelerator(const MSG& message) override;

    // The size of the status bar's text buffer, its terminator included.
    static constexpr std::size_t kStatusTextSize = 2085;

protected:
    BOOL OnNavigateComplete2(const std::string& url) override;
    BOOL OnDocumentComplete(const std::string& url) override;
    // The link's address goes to the status bar (WM_QBX_STATUSBAR_SHOW to
    // this thread); off every link the status bar is cleared.
    void OnLinkHovered(const std::string& url) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The body into the document once its blank page has completed.
    void LoadBody();
    void AfterLoad();

    std::string m_csFindText;
    bool m_bFindMatchCase = false;
    std::vector<std::string> m_SearchKeys;
    bool m_bScrollToKey = false;
    bool m_bNavigated = false;
    bool m_bReadOnly = false;
    std::string m_csFolder;
    std::set<std::string> m_Inserted;
};
