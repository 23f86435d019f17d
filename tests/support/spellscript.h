// For tests that run a spelling check through the headless prompt: a frame
// that lends the test's speller, and scripted answers to the speller's
// correction dialog, each recording the word the dialog asked about.
#pragma once

#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "widgetkit/SpellCorrectionDlg.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class CSpellingFrame : public ui::CRecordingFrame {
public:
    CSpeller* GetSpeller() override { return m_pSpeller; }
    CSpeller* m_pSpeller = nullptr;
};

// The next correction dialog changes the word to the text; `also` sees the
// dialog first.
inline void QueueSpellChange(ui::CHeadlessPrompt& prompt, std::vector<std::string>& asked, std::string word,
                             std::function<void(CSpellCorrectionDlg&)> also = {})
{
    prompt.QueueDialogScript([&asked, word = std::move(word), also = std::move(also)](CDialog& dialog) {
        auto& correction = dynamic_cast<CSpellCorrectionDlg&>(dialog);
        asked.push_back(correction.GetWord());
        if (also)
            also(correction);
        dialog.SetDlgItemText(CSpellCorrectionDlg::kChangeToId, word.c_str());
        return IDOK;
    });
}

// The next correction dialog ends with the button (Ignore, Add, Cancel...).
inline void QueueSpellAnswer(ui::CHeadlessPrompt& prompt, std::vector<std::string>& asked, int button)
{
    prompt.QueueDialogScript([&asked, button](CDialog& dialog) {
        asked.push_back(dynamic_cast<CSpellCorrectionDlg&>(dialog).GetWord());
        return button;
    });
}

}  // namespace testsupport
