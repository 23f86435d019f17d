// Three small modal dialogs that ask one thing and hand the answer back:
// the separator character for importing a text file (CChooseDelimiterDlg),
// what to copy, cut or delete in a grid (CColumnModeDlg), and whether
// numbering in the tree includes the parent topic's number
// (CSelectorNumberingDlg). Each reopens where the user left it and sets its
// help topic when it opens. User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "widgetkit/FixPosDialog.h"

#include <string>
#include <vector>

class CChooseDelimiterDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 683;
    static constexpr UINT kUserSymbolId = 11023;
    static constexpr UINT kListId = 11024;
    // The entries offered unless SetDelimiterList gives others: each ends
    // with "|", its first character is the separator, the rest its name; the
    // last one is the user's own symbol.
    static const char* const kDefaultList;

    explicit CChooseDelimiterDlg(CWnd* parent = nullptr);

    // Replaces the entries; call it before DoModal.
    void SetDelimiterList(const std::string& list) { m_strDelimiterList = list; }
    // The chosen separator after OK; 0 when none was chosen.
    char GetDelimiter() const { return m_cDelimiter; }
    // The text form of a separator: tab, line feed and carriage return as a
    // backslash and a letter, any other character as itself.
    static std::string TextOf(char separator);
    // The separator a text form stands for; false for any other text.
    static bool SeparatorOf(const std::string& text, char& separator);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSelChange_comboDelimiter();
    void OnOK() override;
    void OnHelp();
    // The separator of the current entry (the edit's for the last one).
    bool GetDelimiter(char& separator);

private:
    CEdit m_editUserSymbol;
    CComboBox m_comboDelimiter;
    bool m_bInitialised = false;
    std::string m_strDelimiterList;
    int m_nDelimiter = 0;
    std::vector<std::string> m_asDelimiter;
    int m_iCurrentDelimiter = -1;
    char m_cDelimiter = 0;
};

class CColumnModeDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 650;
    static constexpr UINT kGroupId = 11014;
    static constexpr UINT kItemId = 11015;
    static constexpr UINT kColumnId = 11016;
    static constexpr UINT kCellId = 11017;
    static constexpr UINT kLinkId = 11018;
    enum Mode { Item = 0, WholeColumn = 1, Cell = 2, LinkOnly = 3 };

    // An empty caption or group text keeps the template's.
    CColumnModeDlg(const std::string& caption, const std::string& groupText, const std::string& itemText,
                   int selectedCount, int noCell, int linkCount, CWnd* parent = nullptr);

    // The choice; without cells, Cell and Link only both mean Link only.
    int GetMode() const;

    int m_nMode = Item;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The control's place in the dialog's client coordinates.
    CRect PlaceOf(UINT id) const;
    void MoveUp(UINT id, int by);

    std::string m_strCaption;
    std::string m_strGroupText;
    std::string m_strItemText;
    int m_nSelected;
    int m_nNoCell;
    int m_nLinks;
};

class CSelectorNumberingDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 688;
    static constexpr UINT kIncludeParentId = 11025;

    explicit CSelectorNumberingDlg(CWnd* parent = nullptr);

    // Whether numbers include the parent topic's (0 or 1), read after OK.
    int m_nIncludeParent = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
