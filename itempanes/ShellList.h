// CQBXShellList: the file list of a folder-link window, the entries of one
// folder (subfolders first, then files, each by name ignoring case, hidden
// ones too) in rows with one focused and selected entry. It moves the focus
// by the arrow, page and Home/End keys and the mouse, goes into a folder on
// Enter or a double click (and tells its parent, BCGPM_CHANGE_CURRENT_FOLDER)
// and opens a file the way a file link does, through the opener seam,
// asking before anything would run. Every key is offered to the parent
// first as WM_NOTIFY LVN_KEYDOWN; a nonzero answer means the parent took it.
// A refresh reads the folder again and keeps the focus on the entry of the
// same name.
//
// Copy and cut (57634, 57635) put the focused entry on the clipboard in the
// file managers' forms (a URI list and "x-special/gnome-copied-files");
// paste (57637, 42958) takes such files (or a plain URI list, as a copy)
// into the folder shown. A paste never overwrites: a taken name gets a free
// one ("name (2).ext"); a folder never goes into itself or below itself;
// a cut file is moved, and where it must be copied across file systems its
// source goes to the trash only after the copy read back the same. The
// context menu offers Open, Cut and Copy on an entry, Paste and Refresh on
// the empty area (the parent is told of a command run from the latter,
// BCGPM_ON_AFTER_SHELL_COMMAND). Each entry shows the shell's icon of its
// type (by its name: a folder's thousands of files are not read to paint).
// User-interface thread only.
#pragma once

#include "platform/ui/menu.h"
#include "platform/ui/shell.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/messages.h"

#include <map>
#include <set>
#include <string>
#include <vector>

constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

// Sent to the list's parent after the list went into another folder.
extern UINT BCGPM_CHANGE_CURRENT_FOLDER;
// Sent to the list's parent after a command of the empty area's menu ran;
// wParam is the command's number in that menu.
extern UINT BCGPM_ON_AFTER_SHELL_COMMAND;

class CQBXFrame;

class CQBXShellList : public CWnd {
public:
    struct Entry {
        std::string name;
        std::string path;
        DWORD attributes = 0;
    };

    static constexpr UINT ID_EDIT_COPY = 57634;
    static constexpr UINT ID_EDIT_CUT = 57635;
    static constexpr UINT ID_EDIT_PASTE = 57637;
    static constexpr UINT ID_PASTE_OTHER = 42958;
    // The commands of the entry's menu and of the empty area's menu.
    enum ItemMenu : UINT { kMenuOpen = 1, kMenuCut, kMenuCopy };
    enum FolderMenu : UINT { kMenuPaste = 1, kMenuRefresh };

    CQBXShellList();
    ~CQBXShellList() override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The frame that shows the wait cursor and the progress of a paste
    // (none: a paste shows neither).
    void SetFrame(CQBXFrame* frame) { m_pFrame = frame; }

    // Shows the folder's entries, the first focused; false, and an empty
    // list without a folder, when it cannot be read.
    bool DisplayFolder(const std::string& path);
    // The folder shown; false before one is.
    bool GetCurrentFolder(std::string& path) const;
    // Reads the folder again; the entry of the name focused before keeps
    // the focus and the selection and is scrolled into view.
    virtual bool Refresh();

    int GetItemCount() const { return static_cast<int>(m_Entries.size()); }
    const Entry* GetEntry(int index) const;
    // The focused entry's index; -1 when none has the focus.
    int GetFocusedItem() const { return m_nFocused; }
    // Focuses and selects the entry alone (-1: none) and scrolls it into view.
    void SetFocusedItem(int index);
    // The entries chosen, in list order: the one clicked or focused by the
    // keys, and those Ctrl+click added (and did not take out again), or the
    // run from the anchor by Shift+click.
    std::vector<int> GetSelectedItems() const;
    bool IsSelected(int index) const;
    // The index of the entry of that name, -1 when there is none.
    int FindItem(const std::string& name) const;
    // The first row in view and the number of whole rows that fit.
    int GetTopIndex() const { return m_nTop; }
    int GetRowsInView() const;
    int GetRowHeight() const;
    // The entry under a client point, -1 when none.
    int HitTest(POINT point) const;
    // Opens the entry as Enter does.
    void OpenItem(int index);

    // The chosen entries onto the clipboard, copied or cut; false with none
    // focused or when the clipboard cannot be had.
    bool CopyFocused(bool cut);
    // The clipboard's files into the folder shown (see above); what could
    // not be pasted is told in one message. The number of entries pasted.
    int Paste();
    // The menus as the context menu shows them (for an entry, or for the
    // empty area); the caller destroys them.
    static HMENU MakeItemMenu();
    static HMENU MakeFolderMenu();

protected:
    void OnPaint() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

private:
    bool ReadEntries(const std::string& path, std::vector<Entry>& entries) const;
    void EnsureVisible(int index);
    void RunItemCommand(UINT command);
    bool RunFolderCommand(UINT command);
    // The shell's small icon of the entry's type (made once per type).
    HICON GetTypeIcon(const Entry& entry);

    std::string m_csFolder;
    bool m_bHasFolder = false;
    std::vector<Entry> m_Entries;
    int m_nFocused = -1;
    int m_nAnchor = -1;
    // The chosen entries by name (a refresh reorders them).
    std::set<std::string> m_Selected;
    int m_nTop = 0;
    bool m_bMenuShown = false;
    CQBXFrame* m_pFrame = nullptr;
    std::map<std::string, HICON> m_TypeIcons;
};
