// CdString: the small dialog that asks the user for one text (a name, a
// password): a prompt, the answer field, and the caller's buttons in a
// derived class's template. Whoever shows it (the prompt seam's RunDialog)
// reads the prompt with GetPrompt, fills the answer with SetString and ends
// it with OK or Cancel; a masked dialog's answer is not shown while typed
// and is cleared from the dialog by ClearString once the caller took it.
// User-interface thread only.
#pragma once

#include "widgetkit/FixPosDialog.h"

#include <string>

class CdString : public CFixPosDialog {
public:
    // prompt is shown above the field and initial fills it. text, option,
    // number and extra are the caller's and kept for it.
    CdString(UINT templateId, const std::string& prompt, const std::string& initial, const char* text, int option,
             CWnd* parent, unsigned number, const char* extra = nullptr);
    ~CdString() override;

    const std::string& GetPrompt() const { return m_strPrompt; }
    const std::string& GetString() const { return m_strAnswer; }
    void SetString(const std::string& answer) { m_strAnswer = answer; }
    // Overwrites the answer.
    void ClearString();
    // Whether the answer hides what is typed.
    bool IsMasked() const { return m_bMasked; }
    void SetMasked(bool masked) { m_bMasked = masked; }
    int GetOption() const { return m_nOption; }
    unsigned GetNumber() const { return m_nNumber; }

private:
    std::string m_strPrompt;
    std::string m_strAnswer;
    std::string m_strText;
    std::string m_strExtra;
    int m_nOption;
    unsigned m_nNumber;
    bool m_bMasked = false;
};
