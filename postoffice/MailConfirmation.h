// The question the receiving thread asks before it downloads a message
// (ask first): "OK", "OK to All E-mail", "Skip" or "Skip && Remove", shown
// through the prompt seam on the user-interface thread. The thread hands the
// question over (CMailConfirmationRequest) and waits, keeping its POP3
// session alive, until the answer comes back.
#pragma once

#include "platform/ui/prompt.h"
#include "platform/wintypes/kernelobjects.h"

#include "postoffice/Mailer.h"

#include <atomic>
#include <string>
#include <vector>

class CMailReceivingConfirmationDlg : public ui::IMessageDialog {
public:
    enum Answer : int { kOK = 1, kOKToAll = 3, kSkip = 2114, kSkipAndRemove = 2 };

    explicit CMailReceivingConfirmationDlg(std::string text) : m_sText(std::move(text)) {}

    // "Please, confirm loading of message." with the sender, the subject and
    // the size ("%ld bytes" up to 1024, else "%ld K").
    static std::string MakeText(const std::string& from, const std::string& subject, long size);

    // Shows the question (user-interface thread) and gives the answer; Esc
    // and closing skip the message (nothing is removed on a key slip).
    int DoModal();

    bool ClickButton(size_t index) override;
    void Cancel() override;
    bool IsEnded() const override { return m_nResult != 0; }
    int GetResult() const override { return m_nResult; }
    std::string GetControlValue() const override { return {}; }
    void SetControlValue(const std::string&) override {}

private:
    std::string m_sText;
    int m_nResult = 0;
};

// One question (or, with a box type, an error report) in transit from the
// receiving thread to the user-interface thread; shared by both, so that
// either may go first.
struct CMailConfirmationRequest {
    CMailConfirmationRequest() : done(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~CMailConfirmationRequest() { CloseHandle(done); }
    CMailConfirmationRequest(const CMailConfirmationRequest&) = delete;
    CMailConfirmationRequest& operator=(const CMailConfirmationRequest&) = delete;

    std::string text;
    std::atomic<int> answer{CMailReceivingConfirmationDlg::kSkip};
    // A report's message box type (MB_...); 0 for a download question.
    UINT boxType = 0;
    HANDLE done;
};

// The review list of a user's receipt in transit to the user-interface
// thread: the thread's records, marked there, and whether the user said OK.
// The save of what a receipt fetched, asked for before it deletes anything
// from the server; ok when the save is on disk.
struct CMailSaveRequest {
    CMailSaveRequest() : done(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~CMailSaveRequest() { CloseHandle(done); }
    CMailSaveRequest(const CMailSaveRequest&) = delete;
    CMailSaveRequest& operator=(const CMailSaveRequest&) = delete;

    bool ok = false;   // written before done is signalled
    HANDLE done;
};

struct CMailReviewRequest {
    CMailReviewRequest() : done(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
    ~CMailReviewRequest() { CloseHandle(done); }
    CMailReviewRequest(const CMailReviewRequest&) = delete;
    CMailReviewRequest& operator=(const CMailReviewRequest&) = delete;

    std::vector<CServerMessageInfo> list;
    bool ok = false;   // written before done is signalled
    HANDLE done;
};
