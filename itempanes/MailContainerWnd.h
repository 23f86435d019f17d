// CMailContainerWnd: what the windows of deliveries and e-mail filters
// share, both forms on a template of theirs over a mail container: the
// handling of new messages (four radio buttons and the hours to wait), the
// sorting priority on a slider with its label, the confirmation mode, the
// automatic acknowledgment, the sound file, the grid check that asks the
// main window (command 42802) to add or remove the item's grid header and
// follows the model's report of it, tool tips and the read-only state.
// User-interface thread only.
#pragma once

#include "itempanes/FormWnd.h"

#include "platform/ui/tooltip.h"

class CButton;
class CComboBox;
class CEmailContainer;

class CMailContainerWnd : public CFormWnd {
public:
    // The controls both templates have.
    static constexpr UINT ID_SHOW_ICON = 406, ID_WAIT = 454, ID_DO_NOTHING = 295, ID_DELETE = 293;
    static constexpr UINT ID_PRIORITY = 409, ID_CONFIRMATION = 277, ID_SHOW_GRID = 404, ID_GRID = 305,
                          ID_AUTO_CONFIRM = 246, ID_SOUND_LABEL = 452, ID_SOUND = 413, ID_BROWSE_SOUND = 258;
    // The host adds or removes the item's grid header.
    static constexpr UINT ID_TOGGLE_GRID_HEADER = 42802;

    struct ToolTip {
        UINT id;
        const char* text;
    };

    CMailContainerWnd(UINT templateId, UINT hoursId, UINT priorityLabelId);

    CEmailContainer* GetContainer() const;
    // The slider's position last shown; -1 before the form is loaded.
    int GetPriority() const { return m_nPriority; }
    const CToolTipCtrl& GetToolTips() const { return m_ToolTips; }
    void OnBrowseSound();
    // The grid dialog on the item's grid header (made empty when there is
    // none); a header changed by OK is stored as any other change.
    void OnGrid();

    // --- CFormWnd ------------------------------------------------------------------------
    void OnEventEnd(const CQBEvent* event) override;
    BOOL PreTranslateMessage(MSG* message) override;

    // The tips both windows give their shared controls.
    static const ToolTip kSharedTips[];
    static const std::size_t kSharedTipCount;

protected:
    CButton* Button(UINT id) const;
    CComboBox* Combo(UINT id) const;
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool on);
    void Enable(UINT id, bool on);
    // The edit's read-only state; a missing control is left.
    void SetEditReadOnly(UINT id, bool readOnly);
    void ShowPriority(int priority);
    void AddToolTips(const ToolTip* tips, std::size_t count);

    // The shared controls from and into the item.
    void LoadContainer(const CEmailContainer& container);
    void SaveContainer(CEmailContainer& container);
    // The notifications of the shared controls: true when handled.
    bool OnContainerCommand(UINT id, UINT code);
    // A shared control changed: the delivery stores at once, the filter
    // only marks itself modified.
    virtual void OnControlChanged() = 0;
    // The enabling that follows the checks.
    virtual void UpdateEnabling() = 0;

    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;

    UINT m_nHoursId;
    UINT m_nPriorityLabelId;

private:
    int m_nPriority = -1;
    CToolTipCtrl m_ToolTips;
};
