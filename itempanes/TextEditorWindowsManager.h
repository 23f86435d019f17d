// The pool of editor windows. Editors are dear to make, so the host has the
// pool prepare hidden ones in advance and every item window that shows rich
// text borrows one while it lives (AssignEditorWindow) and gives it back
// when it goes (FreeEditorWindow); returned editors wait in the free list,
// up to a maximum, for the next owner. An editor is free (in the list,
// hidden, child of the main window, initialised, empty), assigned (one
// record names it and its owner) or destroyed. User-interface thread only.
#pragma once

#include "itempanes/QBTer.h"

#include <list>
#include <memory>

class CQBXFrame;

// A window that borrows an editor. The pool knows it by its address.
class CTextEditorWindowOwner {
public:
    CTextEditorWindowOwner() = default;
    CTextEditorWindowOwner(const CTextEditorWindowOwner&) {}
    CTextEditorWindowOwner& operator=(const CTextEditorWindowOwner&) { return *this; }
    virtual ~CTextEditorWindowOwner() = default;

    // Nonzero when the borrowed editor has a selection; its ends as
    // absolute positions or as lines and columns (pointers may be null).
    virtual int GetSelection(long* start, long* end) const = 0;
    virtual int GetSelection(long* startLine, int* startColumn, long* endLine, int* endColumn) const = 0;
};

// One pooled editor.
class CTextEditorWindowInfo {
public:
    CQBTer& GetEditor() { return m_editor; }

private:
    CQBTer m_editor;
};

// A lent editor and the owner it is lent to.
class CAssignedTextEditorWindowInfo {
public:
    CAssignedTextEditorWindowInfo(CTextEditorWindowInfo* info, CTextEditorWindowOwner* owner)
        : m_pInfo(info), m_pOwner(owner)
    {
    }
    CTextEditorWindowInfo* GetInfo() const { return m_pInfo; }
    CTextEditorWindowOwner* GetOwner() const { return m_pOwner; }
    CQBTer* GetEditor() const;
    // Hands the editor over; the record then holds none.
    CTextEditorWindowInfo* Release();

private:
    CTextEditorWindowInfo* m_pInfo;
    CTextEditorWindowOwner* m_pOwner;
};

class CTextEditorWindowsManager {
public:
    // Creates no window: the host calls PrepareEditorWindows.
    CTextEditorWindowsManager(CQBXFrame& frame, unsigned preparedEditors, unsigned maxPreparedEditors);
    virtual ~CTextEditorWindowsManager();
    CTextEditorWindowsManager(const CTextEditorWindowsManager&) = delete;
    CTextEditorWindowsManager& operator=(const CTextEditorWindowsManager&) = delete;

    void PrepareEditorWindows();
    // An initialised editor for the owner, or null when none can be had.
    CQBTer* AssignEditorWindow(CTextEditorWindowOwner& owner);
    // Takes back the owner's editor; nothing happens for an owner without one.
    void FreeEditorWindow(CTextEditorWindowOwner& owner);
    void DestroyEditorWindows();

    DWORD GetEditorCreationFlags() const { return m_dwEditorCreationFlags; }
    void SetEditorCreationFlags(DWORD style) { m_dwEditorCreationFlags = style; }

    // For tests and the host's status.
    std::size_t GetFreeCount() const { return m_freeWindows.size(); }
    std::size_t GetAssignedCount() const { return m_assignments.size(); }
    // The free editors, front first.
    std::vector<CQBTer*> GetFreeEditors() const;

protected:
    unsigned GetPreparedEditorsNum() const { return m_nPreparedEditors; }
    unsigned GetaMaxPreparedEditorsNum() const { return m_nMaxPreparedEditors; }
    std::unique_ptr<CTextEditorWindowInfo> CreateNewTextEditorWindow();
    std::unique_ptr<CAssignedTextEditorWindowInfo> CreateNewTextEditorWindow(CTextEditorWindowOwner& owner);
    bool CreateNewTextEditorWindow(CQBTer& editor);
    void CreateFreeTextEditorWindow();
    void InitializeTextEditorWindow(CQBTer& editor);
    UINT GetFreeTextEditorWndID() { return m_nNextWindowId++; }

private:
    void DestroyEditor(std::unique_ptr<CTextEditorWindowInfo> info);

    UINT m_nNextWindowId = 1;
    unsigned m_nPreparedEditors;
    unsigned m_nMaxPreparedEditors;
    std::list<std::unique_ptr<CTextEditorWindowInfo>> m_freeWindows;
    std::list<std::unique_ptr<CAssignedTextEditorWindowInfo>> m_assignments;
    CQBXFrame& m_frame;
    DWORD m_dwEditorCreationFlags = 0x40002469;
};
