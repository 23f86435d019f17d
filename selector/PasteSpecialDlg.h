// Paste special: what the clipboard offers that the Selector can paste, one
// entry per way, each with its name and what it becomes, picked in a dialog
// of the program's own. User-interface thread only.
#pragma once

#include "platform/ui/window.h"

#include <functional>
#include <string>
#include <vector>

class CClipboardManager;

struct SPasteSpecialEntry {
    UINT format = 0;
    std::string name;
    std::string result;   // what the paste makes
    bool asAttachments = false;

    bool operator==(const SPasteSpecialEntry&) const = default;
};

// The entries for the formats available, in this order: the program's
// item, RTF, plain text, HTML, the file list as file links or managers, the
// file contents (or, without them, the file list as attachments), then the
// bitmap.
std::vector<SPasteSpecialEntry> GetPasteSpecialEntries(const CClipboardManager& clipboard,
                                                       const std::function<bool(UINT)>& available);

class CPasteSpecialDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 3010;
    static constexpr UINT kListId = 3011;
    static constexpr UINT kResultId = 3012;

    explicit CPasteSpecialDlg(std::vector<SPasteSpecialEntry> entries, CWnd* parent = nullptr);

    const std::vector<SPasteSpecialEntry>& GetEntries() const { return m_entries; }
    // After OK: the entry chosen.
    const SPasteSpecialEntry& GetChosen() const { return m_entries[static_cast<std::size_t>(m_nChosen)]; }
    // The result line of the entry.
    static std::string ResultText(const SPasteSpecialEntry& entry);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ShowResult();

    std::vector<SPasteSpecialEntry> m_entries;
    int m_nChosen = 0;
    CListBox m_list;
};
