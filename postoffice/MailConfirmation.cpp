/*
 * Builds the question and its four buttons, and turns the button pressed into an answer code.
 * DoModal passes the layout and the object itself to the prompt; ClickButton and Cancel set the
 * result, and a nonzero result means the dialog has ended.
 */
#include "postoffice/MailConfirmation.h"

#include <cstdio>

namespace {

constexpr size_t kButtons = 4;
// Captions and commands share an index, so both lists must keep the same order.
constexpr const char* kCaptions[kButtons] = {"OK", "OK to All E-mail", "Skip", "Skip && Remove"};
constexpr int kCommands[kButtons] = {CMailReceivingConfirmationDlg::kOK, CMailReceivingConfirmationDlg::kOKToAll,
                                     CMailReceivingConfirmationDlg::kSkip,
                                     CMailReceivingConfirmationDlg::kSkipAndRemove};

}  // namespace

std::string CMailReceivingConfirmationDlg::MakeText(const std::string& from, const std::string& subject, long size)
{
    char sizeText[32];
    // 1024 gives "1024 bytes"; 2047 gives "1 K", as the division drops the rest.
    if (size <= 1024)
        std::snprintf(sizeText, sizeof sizeText, "%ld bytes", size);
    else
        std::snprintf(sizeText, sizeof sizeText, "%ld K", size / 1024);
    return "Please, confirm loading of message.\nSender: " + from + "\nSubject: " + subject + "\nSize: " + sizeText;
}

int CMailReceivingConfirmationDlg::DoModal()
{
    ui::MessageDialogLayout layout;
    layout.caption = "Quillbox";
    layout.text = m_sText;
    layout.client = SIZE{360, 150};
    layout.textRect = RECT{12, 12, 348, 100};
    for (size_t i = 0; i < kButtons; ++i) {
        ui::MessageDialogButton button;
        button.caption = kCaptions[i];
        button.command = static_cast<UINT>(kCommands[i]);
        // Buttons start at 12, 98, 184 and 270; the last ends at 350, inside the 360 wide client
        // area.
        const LONG left = 12 + static_cast<LONG>(i) * 86;
        button.rect = RECT{left, 112, left + 80, 136};
        button.defaultPush = i == 0;
        layout.buttons.push_back(button);
    }
    layout.defaultButton = 0;
    ui::GetPrompt().ShowMessageDialog(layout, *this);
    // A prompt that returns without an answer counts as a skip.
    if (!IsEnded())
        m_nResult = kSkip;
    return m_nResult;
}

bool CMailReceivingConfirmationDlg::ClickButton(size_t index)
{
    if (index >= kButtons)
        return false;
    m_nResult = kCommands[index];
    return true;
}

void CMailReceivingConfirmationDlg::Cancel()
{
    m_nResult = kSkip;
}
