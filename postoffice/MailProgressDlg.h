// CMailProgressDlg: the modeless dialog of the mail transfers. One row per
// account in transfer (the receiving side keys a row by the account ID's
// low 28 bits, the sending side by the ID with its top four bits set), each
// with a drawn bar of "n of m" messages, and the sender, recipients,
// subject and size of the message in transfer. The mailer owns it, updates
// it from its threads' messages and keeps it until it goes itself; Hide,
// Escape and closing only hide it. User-interface thread only.
#pragma once

#include "platform/ui/listctrl.h"
#include "platform/ui/wnd.h"
#include "postoffice/MailThreads.h"

#include <cstdint>
#include <map>
#include <string>

class CMailer;

class CMailProgressDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1796;
    static constexpr UINT kHideId = IDCANCEL;
    static constexpr UINT kAbortId = 3;
    static constexpr UINT kFromId = 2110;
    static constexpr UINT kSubjectId = 2111;
    static constexpr UINT kSizeId = 2115;
    static constexpr UINT kToId = 2118;
    static constexpr UINT kListId = 2060;
    static constexpr const char* kCaption = "Quillbox Mail Sending\\Receiving Progress";
    static constexpr const char* kWaitingText = "Waiting for user's response ...";
    static constexpr const char* kConnectingText = "Connecting ...";

    enum State { NotStarted = 0, Running = 1, WaitingForUser = 2 };
    struct Row {
        std::string text;
        long total = 0;
        long current = 0;
        int state = NotStarted;
    };
    // What a thread tells of the message in transfer.
    using MessageInfo = CMailReceivingThread::MessageInfo;

    static std::uint32_t ReceivingKey(int accountId) { return static_cast<std::uint32_t>(accountId) & 0x0FFFFFFFu; }
    static std::uint32_t SendingKey(int accountId) { return static_cast<std::uint32_t>(accountId) | 0xF0000000u; }

    explicit CMailProgressDlg(CWnd* parent = nullptr);
    ~CMailProgressDlg() override;
    static void RegisterTemplate();

    void SetMailer(CMailer* pMailer) { m_pMailer = pMailer; }
    // Makes the window, modeless and hidden.
    BOOL Create();

    void AddAccountRow(std::uint32_t key, const std::string& text);
    void SetRowStarted(std::uint32_t key);
    void SetRowCount(std::uint32_t key, long count);
    void SetRowCurrent(std::uint32_t key, long number);
    void SetRowWaiting(std::uint32_t key);
    void FinishRow(std::uint32_t key);
    void ClearRows();
    void ShowMessageInfo(const MessageInfo* pInfo);

    const std::map<std::uint32_t, Row>& GetRows() const { return m_rows; }
    CListCtrl& GetList() { return m_list; }
    // "%ld Mb" over 1,000,000 bytes, "%ld Kb" over 1,000, else "%ld".
    static std::string FormatSize(long size);
    // The text of a row's progress column: empty where the bar is drawn.
    static std::string GetProgressText(const Row& row);
    // Draws a running row's bar into the cell: a black frame, the part of
    // the messages done in the highlight colour and "n of m" centred, in the
    // window colour over the done part and the highlight colour elsewhere.
    static void DrawProgressBar(HDC dc, const RECT& cell, long current, long total);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);
    void RefreshRow(std::uint32_t key);
    void ClearMessageFields();
    int FindListItem(std::uint32_t key) const;
    // The row to change, null while there are none (or it is not there).
    Row* FindRow(std::uint32_t key);

    CMailer* m_pMailer = nullptr;
    CListCtrl m_list;
    std::string m_sFrom, m_sTo, m_sSubject, m_sSize;
    std::map<std::uint32_t, Row> m_rows;
};
