/*
 * Lends editor windows to owners and takes them back for reuse. An editor sits either in
 * m_freeWindows or in an assignment record that ties it to its owner; AssignEditorWindow moves it
 * from the first to the second and FreeEditorWindow moves it back or destroys it. Both pass it
 * through InitializeTextEditorWindow, so it is emptied on return and again before the next owner
 * gets it. The limit on prepared editors bounds what a return may keep, not how many can be lent
 * at once.
 */
#include "itempanes/TextEditorWindowsManager.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

#include <exception>

CQBTer* CAssignedTextEditorWindowInfo::GetEditor() const
{
    QBX_ASSERT(m_pInfo);
    return m_pInfo ? &m_pInfo->GetEditor() : nullptr;
}

// Hands the editor's information to the caller, who must take it into ownership, and leaves the
// record empty; GetEditor gives null from then on.
CTextEditorWindowInfo* CAssignedTextEditorWindowInfo::Release()
{
    CTextEditorWindowInfo* info = m_pInfo;
    m_pInfo = nullptr;
    return info;
}

CTextEditorWindowsManager::CTextEditorWindowsManager(CQBXFrame& frame, unsigned preparedEditors,
                                                     unsigned maxPreparedEditors)
    : m_nPreparedEditors(preparedEditors), m_nMaxPreparedEditors(maxPreparedEditors), m_frame(frame)
{
}

CTextEditorWindowsManager::~CTextEditorWindowsManager()
{
    if (!m_freeWindows.empty())
        _brtrace_("\n%i free editor windows are not destroyed!\n", static_cast<int>(m_freeWindows.size()));
    if (!m_assignments.empty())
        _brtrace_("\n%i assigned editor windows are not destroyed!\n", static_cast<int>(m_assignments.size()));
    // Free editors go first, then the lent ones. Each lent editor is taken out of its record, so
    // that its window is destroyed through the same path, before the records themselves are
    // cleared.
    DestroyEditorWindows();
    // Editors still lent stay with their owners' records until now; their
    // owners must not use them after the pool.
    for (auto& record : m_assignments)
        DestroyEditor(std::unique_ptr<CTextEditorWindowInfo>(record->Release()));
    m_assignments.clear();
}

bool CTextEditorWindowsManager::CreateNewTextEditorWindow(CQBTer& editor)
{
    _brtrace_("CE-");
    RECT rect{0, 0, 500, 500};
    // New editors begin as children of the main window, with a provisional size, since they may
    // wait in the pool before any owner places them.
    BOOL bOk = editor.Create(m_dwEditorCreationFlags, rect, AfxGetMainWnd(), m_nNextWindowId);
    QBX_ASSERT(bOk);
    _brtrace_("EOK");
    // Success is judged by the window handle that exists afterwards.
    return editor.GetSafeHwnd() != nullptr;
}

std::unique_ptr<CTextEditorWindowInfo> CTextEditorWindowsManager::CreateNewTextEditorWindow()
{
    auto info = std::make_unique<CTextEditorWindowInfo>();
    if (!CreateNewTextEditorWindow(info->GetEditor())) {
        QBX_ASSERT(!"editor window not created");
        return nullptr;
    }
    return info;
}

std::unique_ptr<CAssignedTextEditorWindowInfo> CTextEditorWindowsManager::CreateNewTextEditorWindow(
    CTextEditorWindowOwner& owner)
{
    std::unique_ptr<CTextEditorWindowInfo> info = CreateNewTextEditorWindow();
    if (!info)
        return nullptr;
    return std::make_unique<CAssignedTextEditorWindowInfo>(info.release(), &owner);
}

void CTextEditorWindowsManager::CreateFreeTextEditorWindow()
{
    std::unique_ptr<CTextEditorWindowInfo> info = CreateNewTextEditorWindow();
    QBX_ASSERT(info != nullptr);
    if (info)
        m_freeWindows.push_back(std::move(info));
}

// Editors that cannot be created are left out, so the pool may hold fewer than asked for;
// AssignEditorWindow makes up the difference on demand.
void CTextEditorWindowsManager::PrepareEditorWindows()
{
    for (unsigned i = 0; i < m_nPreparedEditors; ++i)
        CreateFreeTextEditorWindow();
}

// Needs an editor whose library window exists, since the flags are set on that window. It runs on
// both lending and return, so a changed hyperlink option reaches pooled editors the next time they
// are lent.
void CTextEditorWindowsManager::InitializeTextEditorWindow(CQBTer& editor)
{
    editor.Initialize();
    HWND ter = editor.GetTerWindow();
    TerSetFlagWord(ter, 3, FALSE, 0x100);
    TerSetFlagWord(ter, 4, TRUE, 0x800000);
    CQBX* qbx = m_frame.GetDocument();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    QBX_ASSERT(options != nullptr);
    if (options) {
        // The mask switches automatic hyperlink detection off.
        bool bAuto = options->GetFlag("EditorGroup", "AutoHyperlinking");
        TerSetFlagWord(ter, 5, bAuto ? FALSE : TRUE, 0x20000);
    }
    _brtrace_("*");
    editor.EnsureEmpty();
    // Cleared after the emptying, so that removing the old text does not leave the editor marked
    // as modified.
    TerSetModified(ter, FALSE);
}

// Takes the editor that has waited longest, discarding entries without a window along the way, and
// creates a new one when the list runs out. The result is null only if that creation fails too.
// The returned pointer stays the pool's property; the owner gives it back through
// FreeEditorWindow.
CQBTer* CTextEditorWindowsManager::AssignEditorWindow(CTextEditorWindowOwner& owner)
{
    CQBTer* editor = nullptr;
    while (!editor && !m_freeWindows.empty()) {
        _brtrace_("AE-");
        std::unique_ptr<CTextEditorWindowInfo> info = std::move(m_freeWindows.front());
        m_freeWindows.pop_front();
        if (!info) {
            QBX_ASSERT(info != nullptr);
            continue;
        }
        if (!info->GetEditor().GetSafeHwnd()) {
            // Its window went while it waited: never handed out.
            QBX_ASSERT(!"free editor without a window");
            DestroyEditor(std::move(info));
            continue;
        }
        // The address is taken before the information moves into the record. Only ownership
        // changes hands, the object itself stays in place, so the pointer remains good.
        editor = &info->GetEditor();
        m_assignments.push_back(std::make_unique<CAssignedTextEditorWindowInfo>(info.release(), &owner));
        _brtrace_("E\n");
    }
    if (!editor) {
        _brtrace_("NEW-");
        std::unique_ptr<CAssignedTextEditorWindowInfo> record = CreateNewTextEditorWindow(owner);
        _brtrace_("W-");
        if (record && record->GetEditor()->GetSafeHwnd()) {
            editor = record->GetEditor();
            m_assignments.push_back(std::move(record));
        } else {
            QBX_ASSERT(!"no editor window for the owner");
            if (record)
                DestroyEditor(std::unique_ptr<CTextEditorWindowInfo>(record->Release()));
        }
        _brtrace_("WOK");
    }
    if (editor) {
        // The frame is set before the initialization, for new and reused editors alike.
        editor->SetFrame(&m_frame);
        InitializeTextEditorWindow(*editor);
        QBX_ASSERT(editor->GetSafeHwnd() != nullptr);
    }
    return editor;
}

// Finds the record by the owner's address and returns the first match; an owner without a record
// is ignored. An owner holding two editors therefore needs two calls.
void CTextEditorWindowsManager::FreeEditorWindow(CTextEditorWindowOwner& owner)
{
    auto it = m_assignments.begin();
    for (; it != m_assignments.end(); ++it)
        if (*it && (*it)->GetOwner() == &owner)
            break;
    if (it == m_assignments.end())
        return;
    // The record leaves the list before the window is touched, so the assignment is gone even if a
    // later step fails and the editor has to be destroyed.
    std::unique_ptr<CAssignedTextEditorWindowInfo> record = std::move(*it);
    m_assignments.erase(it);
    std::unique_ptr<CTextEditorWindowInfo> info(record->Release());
    if (!info) {
        QBX_ASSERT(info != nullptr);
        return;
    }
    CQBTer& editor = info->GetEditor();
    // An editor whose window went with its owner's is not kept.
    if (m_freeWindows.size() < m_nMaxPreparedEditors && editor.GetSafeHwnd()) {
        try {
            _brtrace_("FW-");
            if (editor.IsWindowVisible()) {
                // Hidden first, so that the editor does not show up in the main window when it is
                // moved there.
                BOOL bHidden = editor.ModifyStyle(WS_VISIBLE, 0);
                QBX_ASSERT(bHidden);
            }
            editor.SetDlgCtrlID(GetFreeTextEditorWndID());
            // Windows destroys child windows along with their parent, so an editor left under its
            // owner's window would vanish with it.
            editor.SetParent(AfxGetMainWnd());
            // Cuts the link to the former owner before the text is emptied.
            editor.SetCallbacks(nullptr);
            InitializeTextEditorWindow(editor);
            // Ownership passes to the list as the last step. If an earlier step throws, info still
            // holds the editor and the code below the handlers destroys it.
            m_freeWindows.push_back(std::move(info));
            _brtrace_("W\n");
            return;
        } catch (const CQBXException& e) {
            _brtrace_("CTextEditorWindowsManager::FreeEditorWindow error\n%s\n", e.GetErrorMessage().c_str());
        } catch (const std::exception& e) {
            _brtrace_("CTextEditorWindowsManager::FreeEditorWindow error\n%s\n", e.what());
        } catch (...) {
            _brtrace_("CTextEditorWindowsManager::FreeEditorWindow general crash\n");
        }
    }
    // Reached when the pool is full, when the window is already gone, or after one of the
    // exceptions logged above.
    _brtrace_("DW-");
    DestroyEditor(std::move(info));
    _brtrace_("DWOK");
}

// Takes ownership, so the information is deleted on return, also when destroying the window raised
// a logged exception. A null argument is accepted.
void CTextEditorWindowsManager::DestroyEditor(std::unique_ptr<CTextEditorWindowInfo> info)
{
    if (!info)
        return;
    try {
        info->GetEditor().DestroyWindow();
    } catch (const std::exception& e) {
        _brtrace_("CTextEditorWindowsManager::FreeEditorWindow DestroyWindow error\n%s\n", e.what());
    }
}

void CTextEditorWindowsManager::DestroyEditorWindows()
{
    while (!m_freeWindows.empty()) {
        std::unique_ptr<CTextEditorWindowInfo> info = std::move(m_freeWindows.front());
        // The entry is removed before its window is destroyed, so the list does not show a
        // half-destroyed editor in the meantime.
        m_freeWindows.pop_front();
        QBX_ASSERT(info != nullptr);
        DestroyEditor(std::move(info));
    }
}

// The pointers are borrowed: each editor still belongs to the pool and may be lent or destroyed by
// a later call.
std::vector<CQBTer*> CTextEditorWindowsManager::GetFreeEditors() const
{
    std::vector<CQBTer*> editors;
    for (const auto& info : m_freeWindows)
        editors.push_back(&info->GetEditor());
    return editors;
}
