// CBrowseHistoryDlg: the items the Selector made current, newest first, to
// pick one to go back to; only those changed since the Selector was made,
// or sorted by caption, as its two boxes say. The caller fills the three
// lists in parallel (entry n of each is one item) and reads the chosen
// entry after OK; on screen each line shows its item's icon from the
// Selector's strip. It opens where the user last left it. User-interface
// thread only; it runs through the prompt seam like every dialog.
#pragma once

#include "widgetkit/FixPosDialog.h"

#include <string>
#include <vector>

class CBrowseHistoryDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 678;
    static constexpr UINT kListId = 3002;
    static constexpr UINT kChangedOnlyId = 3003;
    static constexpr UINT kSortId = 3004;
    static constexpr UINT kHelpId = 57670;

    explicit CBrowseHistoryDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The entry of the selected line; nothing happens without one.
    void OnOK() override;
    // Fills the list again from the entries and the two boxes.
    void FillList();
    // The entries in the list's order.
    const std::vector<int>& GetShown() const { return m_shown; }

    int m_nChangedOnly = 0;
    int m_nSort = 0;
    std::vector<std::string> m_captions;
    std::vector<bool> m_changed;
    std::vector<int> m_icons;
    int m_nChosen = -1;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<int> m_shown;
};
