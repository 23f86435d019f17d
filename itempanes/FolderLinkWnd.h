// CFolderLinkWnd: the window of a folder link or a file manager. A list of
// the folder's entries fills it below the caption. The user goes down into a
// subfolder (Enter, a double click) and up to the parent (Backspace): the
// window makes the item of that folder current, and the window the host
// shows for it gives its list the focus. Delete moves the chosen entries to
// the desktop's trash, Shift+Delete deletes them for good; both ask once. A
// refresh of the item (or of an item above it) reads the list again and
// keeps the focused entry. Nothing is stored. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/ShellList.h"

class CFolderLinkNode;

class CFolderLinkWnd : public CElementWnd {
public:
    static constexpr UINT IDC_FOLDER_LIST = 351;
    static constexpr UINT ID_FOLDER_UP = 40075;
    static constexpr UINT ID_DELETE_TO_TRASH = 40174;
    static constexpr UINT ID_DELETE_FOR_GOOD = 40176;

    CFolderLinkWnd();

    CQBXShellList& GetList() { return m_List; }
    bool IsLoading() const { return m_nLoading > 0; }
    // The class's request that the next folder-link window made give its
    // list the focus.
    static bool IsFocusListPending() { return s_bFocusList; }

    bool EnterEditMode(DWORD flags) override;
    bool ExitEditMode() override;
    void SaveContent() override;
    void LoadContent() override;
    void OnEventEnd(const CQBEvent* event) override;

    // The list's own commands (copy, cut, paste) come first while it has
    // the focus.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;

private:
    CFolderLinkNode* GetFolderLink() const;
    // The item, which must be a folder link (else CQBXException).
    CFolderLinkNode& RequireFolderLink() const;
    void LayoutList();
    // The answer to the list's LVN_KEYDOWN: whether the window took the key.
    bool OnListKey(const NMLVKEYDOWN& key);
    void OnChangeCurrentFolder();
    void OnFolderDown(char* path);
    void OnUp();
    bool CanGoUp() const;
    void OnDelete(bool forGood);
    void PostFolderDown(const std::string& path);

    static bool s_bFocusList;
    CQBXShellList m_List;
    int m_nLoading = 0;
};
