// The Remove Formatting dialog, which picks the character and paragraph
// attributes to reset and where, and the Symbol dialog, a list of special
// characters to insert. Both keep their place on the screen. User-interface
// thread only.
#pragma once

#include "widgetkit/FixPosDialog.h"

#include "platform/ui/window.h"

#include <set>
#include <string>

class CDefaultAttributesDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 642;
    static constexpr UINT kClearAllId = 5147;
    static constexpr UINT kTextId = 435;
    static constexpr UINT kCaptionId = 11011;
    static constexpr UINT kHelpId = 57670;
    // The attribute bits and their check boxes, bit 0 first.
    static constexpr int kAttributes = 11;
    static const UINT kBoxIds[kAttributes];
    static constexpr DWORD kAllAttributes = 0x7FF;

    CDefaultAttributesDlg(UINT mask, CWnd* parent = nullptr);

    UINT GetMask() const { return m_nMask; }
    // Where the reset applies. Text starts on and caption off, as the
    // rich-edit window sets them; with both on both boxes can be used, else
    // each is disabled and hidden when off.
    bool m_bApplyToText = true;
    bool m_bApplyToCaption = false;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnClearAll();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_anChecks[kAttributes] = {};
    int m_nText = 0;
    int m_nCaption = 0;
    UINT m_nMask;
};

class CInsertSymbolDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 641;
    static constexpr UINT kListId = 424;
    static constexpr UINT kHelpId = 57670;
    static constexpr int kSymbolCount = 31;

    struct Symbol {
        char32_t character;   // the Unicode character of the code page 1252 byte
        const char* label;
    };
    static const Symbol kSymbols[kSymbolCount];

    explicit CInsertSymbolDlg(CWnd* parent = nullptr);

    // The chosen characters in list order, UTF-8; empty until Insert.
    const std::string& GetSymbols() const { return m_sSymbols; }
    // The row the next dialog selects first (the first chosen last time).
    static int GetRememberedIndex();
    static void SetRememberedIndex(int index);

    // Adds a row to the chosen ones besides the list's current row (as a
    // control-click does), or takes it away.
    void SelectRow(int index, bool select);
    bool IsRowSelected(int index) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

private:
    CListBox m_List;
    std::set<int> m_extraRows;
    std::string m_sSymbols;
};

namespace formatdialogs {
// Registers the two dialogs' templates.
void RegisterTemplates();
}  // namespace formatdialogs
