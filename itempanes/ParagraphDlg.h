// The paragraph and tab stop dialogs. Both edit a paragraph format record
// in twips while showing the user inches with two decimals, and give the
// edited record back on OK; Cancel leaves the caller's record as it was.
// CParagraphDlg edits the left, right and first-line indents and the
// alignment; CTabsDlg the tab stops, with their fill characters, and the
// default tab width. User-interface thread only.
#pragma once

#include "itempanes/ParsedEdit.h"

#include "platform/richedit/richedit.h"
#include "platform/ui/window.h"

#include <string>
#include <vector>

namespace paragraphs {
// Inches as the dialogs show them ("%01.2f").
std::string FormatInches(double inches);
// The leading number of a text; 0 without one.
double ParseInches(const std::string& text);
// Inches to twips, the fraction dropped.
LONG InchesToTwips(double inches);
// "Please enter a number between 0.00 and 9.99".
std::string RangeMessage(double low, double high);
// Registers the dialogs' templates.
void RegisterTemplates();
}  // namespace paragraphs

class CParagraphDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 637;
    static constexpr UINT kLeftId = 5137;
    static constexpr UINT kRightId = 5138;
    static constexpr UINT kFirstLineId = 5139;
    static constexpr UINT kAlignLeftId = 5140;

    CParagraphDlg(DWORD mask, const PARAFORMAT2& format, CWnd* parent = nullptr);
    const PARAFORMAT2& GetFormat() const { return m_Format; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

private:
    // Shows the message, puts the focus on the control; false.
    bool Refuse(const std::string& text, UINT control);

    std::string m_sLeft, m_sRight, m_sFirstLine;
    // The indents take digits and a decimal point; the first line a sign too.
    CParsedEdit m_LeftEdit, m_RightEdit, m_FirstLineEdit;
    int m_nAlignment = -1;
    PARAFORMAT2 m_Format;
    DWORD m_dwMask;
};

class CTabsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 638;
    static constexpr UINT kPositionsId = 5144;
    static constexpr UINT kSetId = 5145;
    static constexpr UINT kClearId = 5146;
    static constexpr UINT kClearAllId = 5147;
    static constexpr UINT kFillId = 5148;
    static constexpr UINT kDefaultWidthId = 5149;

    struct TabDescription {
        double position = 0;   // inches
        char fill = ' ';
    };

    CTabsDlg(DWORD mask, const PARAFORMAT2& format, CWnd* parent = nullptr);
    const PARAFORMAT2& GetFormat() const { return m_Format; }
    double GetDefaultTabWidth() const { return m_dDefaultWidth; }
    const std::vector<TabDescription>& GetTabs() const { return m_tabs; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    // The buttons.
    void OnSet();
    void OnClear();
    void OnClearAll();
    void OnSelectionChanged();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateButtons();

    std::string m_sPosition;
    std::string m_sFill;
    double m_dDefaultWidth = 0.5;
    std::vector<TabDescription> m_tabs;
    PARAFORMAT2 m_Format;
    DWORD m_dwMask;
};
