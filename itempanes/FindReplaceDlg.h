// The Find and Replace dialog of the host: the term with its case and
// whole-word switches, the direction and the replacement, handed as one
// request to the Find of the active item window. The request lives as long
// as the term and switches stay the same, so that its restart flag and
// replacement count carry from one press to the next. User-interface
// thread only.
#pragma once

#include "corestore/search/SearchFind.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>
#include <string>

class CElementWnd;

class CFindReplaceDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 643;
    static constexpr UINT kFindWhatId = 1152;
    static constexpr UINT kReplaceWithId = 1153;
    static constexpr UINT kWholeWordId = 1040;
    static constexpr UINT kMatchCaseId = 1041;
    static constexpr UINT kUpId = 1056;
    static constexpr UINT kDownId = 1057;
    static constexpr UINT kFindNextId = IDOK;
    static constexpr UINT kReplaceId = 1024;
    static constexpr UINT kReplaceAllId = 1025;
    static constexpr UINT kStatusId = 1090;

    // The window a press works on (null when there is none).
    using CTargetProvider = std::function<CElementWnd*()>;
    explicit CFindReplaceDlg(CTargetProvider target, CWnd* parent = nullptr);
    ~CFindReplaceDlg() override;

    // The buttons: each reads the fields, hands the request to the target
    // and shows the outcome; true when a hit was selected or replaced.
    bool OnFindNext();
    bool OnReplace();
    bool OnReplaceAll();
    // What the dialog shows under its fields after the last press.
    const std::string& GetStatus() const { return m_sStatus; }
    // The request of the term in use; null before the first press.
    const CSearchFind* GetRequest() const { return m_pRequest.get(); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // Find Next, the default button.
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool Press(std::int32_t mode);

    CTargetProvider m_Target;
    std::unique_ptr<CSearchFind> m_pRequest;
    std::string m_sFindWhat, m_sReplaceWith, m_sStatus;
    int m_nMatchCase = 0;
    int m_nWholeWord = 0;
    int m_nDirection = 1;   // 0 up, 1 down
};
