// CEditComboValuesDlg: edits the list of values of a combo field. The user
// renames the field, adds, changes, removes and reorders the entries and
// may mark one as the default; the list passed in is changed in place only
// on OK. User-interface thread only (the dialog asserts it when run).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <string>
#include <vector>

class CEditComboValuesDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 700;
    static constexpr UINT kCaptionId = 1001;
    static constexpr UINT kListId = 1002;
    static constexpr UINT kEntryId = 1003;
    static constexpr UINT kAddId = 1004;
    static constexpr UINT kChangeId = 1005;
    static constexpr UINT kRemoveId = 1006;
    static constexpr UINT kUpId = 1007;
    static constexpr UINT kDownId = 1008;
    static constexpr UINT kDefaultId = 1009;

    // The list must outlive the dialog. A default index of -1 marks none;
    // with bSorted the list is sorted when the user confirms.
    CEditComboValuesDlg(std::string caption, std::vector<std::string>& values, int defaultIndex, bool bSorted,
                        CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    // After OK: the caption, and the default entry's index (-1: none).
    const std::string& GetCaption() const { return m_strCaption; }
    int GetDefaultIndex() const { return m_nDefault; }
    // For each entry of the list, the index it had in the list passed in
    // (-1 for one added), so that the values that chose an entry keep it
    // when it is renamed or moved.
    const std::vector<int>& GetOrigins() const { return m_origins; }

    // The steps the buttons take, on the dialog's own copy of the list.
    void AddValue(const std::string& text);
    void ChangeValue(int index, const std::string& text);
    void RemoveValue(int index);
    void MoveValue(int index, int delta);
    void SetDefault(int index) { m_nDefault = index >= 0 && index < static_cast<int>(m_work.size()) ? index : -1; }
    const std::vector<std::string>& GetWorkingValues() const { return m_work; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ShowList(int selected);

    std::string m_strCaption;
    std::vector<std::string>& m_values;
    std::vector<std::string> m_work;
    std::vector<int> m_origins;   // beside m_work
    int m_nDefault;
    bool m_bSorted;
    CEdit m_editCaption;
    CListBox m_list;
    CEdit m_editEntry;
};
