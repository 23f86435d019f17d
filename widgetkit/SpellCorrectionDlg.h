// The speller's correction dialog: the word not found, the corrections the
// main dictionary offers, and what the user does with the word: change it
// (to the text of the "Change to" box), ignore it for the rest of the
// session, add it to the user dictionary, or stop. User-interface thread
// only; it runs through the prompt seam like every dialog.
#pragma once

#include "platform/ui/window.h"

#include <string>
#include <vector>

class CSpellCorrectionDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 3101;
    static constexpr UINT kWordId = 3102;          // static: the word
    static constexpr UINT kChangeToId = 3103;      // edit: the replacement
    static constexpr UINT kSuggestionsId = 3104;   // list: the corrections
    static constexpr UINT kIgnoreId = 3105;
    static constexpr UINT kAddId = 3106;
    // What the dialog ends with besides IDOK (change) and IDCANCEL (stop).
    static constexpr int kIgnored = 3105;
    static constexpr int kAdded = 3106;

    CSpellCorrectionDlg(const std::string& word, std::vector<std::string> suggestions, CWnd* parent = nullptr);

    const std::string& GetWord() const { return m_sWord; }
    const std::vector<std::string>& GetSuggestions() const { return m_vSuggestions; }
    // After IDOK: the replacement (not empty).
    const std::string& GetReplacement() const { return m_sReplacement; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_sWord;
    std::vector<std::string> m_vSuggestions;
    std::string m_sReplacement;
};
