// CQBXShellList: the file list of a folder-link window, the entries of one
// folder (subfolders first, then files, each by name ignoring case, hidden
// ones too) in rows with one focused and selected entry. It moves the focus
// by the arrow, page and Home/End keys and the mouse, goes into a folder on
// Enter or a double click (and tells its parent, BCGPM_CHANGE_CURRENT_FOLDER)
// and opens a file the way a file link does, through the opener seam,
// asking before anything would run. Every key is offered to the parent
// first as WM_NOTIFY LVN_KEYDOWN; a nonzero answer means the parent took it.
// A refresh reads the folder again and keeps the focus on the entry of the
// same name. User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"
#include "platform/wintypes/messages.h"

#include <string>
#include <vector>

constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey = 0;
    UINT flags = 0;
};

// Sent to the list's parent after the list went into another folder.
extern UINT BCGPM_CHANGE_CURRENT_FOLDER;

class CQBXShellList : public CWnd {
public:
    struct Entry {
        std::string name;
        std::string path;
        DWORD attributes = 0;
    };

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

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
    // Focuses and selects the entry (-1: none) and scrolls it into view.
    void SetFocusedItem(int index);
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

protected:
    void OnPaint() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    bool ReadEntries(const std::string& path, std::vector<Entry>& entries) const;
    void EnsureVisible(int index);

    std::string m_csFolder;
    bool m_bHasFolder = false;
    std::vector<Entry> m_Entries;
    int m_nFocused = -1;
    int m_nTop = 0;
};
