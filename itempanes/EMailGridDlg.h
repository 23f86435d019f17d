// "E-mail Selector Grid": which e-mail fields a mail container shows as the
// Selector's grid columns, in which order, and how long a column may be.
// The dialog edits a grid header in place, and only on OK: the maximum
// length always, the columns when their order or their choice changed.
// User-interface thread only.
#pragma once

#include "platform/ui/treectrl.h"
#include "platform/ui/wnd.h"

#include <memory>

class CGridHeader;

class CEMailGridDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 83;
    static constexpr UINT ID_SHOW_GRID = 404, ID_FIELDS = 314, ID_UP = 453, ID_DOWN = 297, ID_DEFAULT = 290,
                          ID_MAX_LENGTH = 424, ID_HELP = 9;

    // The header must outlive the dialog.
    CEMailGridDlg(CWnd* parent, CGridHeader& header);
    ~CEMailGridDlg() override;

    int GetShowGrid() const { return m_nShowGrid; }
    void SetShowGrid(int show) { m_nShowGrid = show; }
    // Hides check 404 (set before the dialog runs).
    void HideOption(bool hide) { m_bHideOption = hide; }

    // The tree: one item per column of the header, in its order, checked
    // when the column is visible.
    void FillList(const CGridHeader& header);
    // The template's tree; null before the dialog's window exists.
    CTreeCtrl* GetFieldList() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // The buttons' and the check's handlers; the tests press them too.
    void OnUp();
    void OnDown();
    void OnDefault();
    void OnShowGrid();
    void UpdateUpDownButtons();
    // Writes the length and, when they changed, the columns into the
    // header; false (with a message, nothing written) when the length is
    // no whole number.
    bool SaveCurrentParams();

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Moves the selected item to after `after` (TVI_FIRST: to the top).
    void MoveSelected(HTREEITEM after);
    void Enable(UINT id, bool on);

    CGridHeader& m_Header;
    std::unique_ptr<CGridHeader> m_pDefaultHeader;
    int m_nShowGrid = 1;
    int m_nMaxLength = 0;
    bool m_bLengthValid = true;
    bool m_bHideOption = false;
};
