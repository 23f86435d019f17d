// The dialog "Appointment Recurrence" (template 2213): the time of day and
// duration of each occurrence, the pattern on one of four pages (daily,
// weekly, monthly, yearly; child dialogs stacked in one place) and the
// range (start; no end, a count or an end date). It keeps one rule of each
// kind, so what was entered on a page survives switching kinds; OK writes
// the range and times into the rule of the kind chosen. User-interface
// thread only.
#pragma once

#include "itempanes/calendar/AppointmentDlg.h"
#include "platform/planner/planner.h"
#include "platform/ui/durationctrl.h"
#include "platform/ui/wnd.h"

#include <array>
#include <memory>
#include <vector>

// A page of the dialog: it loads its rule into its controls and stores
// them back, answering false for a pattern that is not valid.
class CRecurrenceRuleDlg : public CDialog {
public:
    // Creates the page modeless from the template of GetDialogID.
    virtual BOOL CreatePage(CWnd* parent);
    // The rule stays the dialog's.
    virtual void SetRule(CBCGPRecurrenceBaseRule* pRule);
    // The range start (a zero date-time: none) lets the yearly page test
    // that its day exists.
    virtual BOOL UpdateRule(const COleDateTime& start);
    virtual UINT GetDialogID() const;

protected:
    // OK and Cancel (Enter and Escape) belong to the dialog around.
    void OnOK() override;
    void OnCancel() override;
    // The whole number in an edit; an unreadable one is told with the
    // framework's message and answers false.
    bool ReadNumber(UINT id, int& value);
    void SetNumber(UINT id, int value);
    bool IsChecked(UINT id) const;
    void Check(UINT id, bool checked);
    void Enable(const std::vector<UINT>& ids, bool enable);
    int GetListIndex(UINT id) const;
    void SetListIndex(UINT id, int index);
    void FillList(UINT id, const std::vector<std::string>& texts);

    CBCGPRecurrenceBaseRule* m_pRule = nullptr;
};

class CRecurrenceRuleDailyDlg : public CRecurrenceRuleDlg {
public:
    static constexpr UINT kTemplateId = 2226;
    static constexpr UINT kEveryId = 1076;
    static constexpr UINT kDaysId = 1075;
    static constexpr UINT kWeekdaysId = 1077;
    void SetRule(CBCGPRecurrenceBaseRule* pRule) override;
    BOOL UpdateRule(const COleDateTime& start) override;
    UINT GetDialogID() const override { return kTemplateId; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CRecurrenceRuleWeeklyDlg : public CRecurrenceRuleDlg {
public:
    static constexpr UINT kTemplateId = 2230;
    static constexpr UINT kWeeksId = 1066;
    // Monday to Sunday: 1071 to 1077.
    static constexpr UINT kMondayId = 1071;
    void SetRule(CBCGPRecurrenceBaseRule* pRule) override;
    BOOL UpdateRule(const COleDateTime& start) override;
    UINT GetDialogID() const override { return kTemplateId; }

protected:
    BOOL OnInitDialog() override;
};

class CRecurrenceRuleMonthlyDlg : public CRecurrenceRuleDlg {
public:
    static constexpr UINT kTemplateId = 2227;
    static constexpr UINT kDayFormId = 1057;
    static constexpr UINT kDayId = 1082;
    static constexpr UINT kDayMonthsId = 1068;
    static constexpr UINT kTypeFormId = 1085;
    static constexpr UINT kOrdinalId = 1073;
    static constexpr UINT kKindId = 1074;
    static constexpr UINT kTypeMonthsId = 1069;
    // "Some months have fewer than %d days. ..."
    static constexpr UINT kFewerDaysId = 61449;
    void SetRule(CBCGPRecurrenceBaseRule* pRule) override;
    BOOL UpdateRule(const COleDateTime& start) override;
    UINT GetDialogID() const override { return kTemplateId; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableForm();
};

class CRecurrenceRuleYearlyDlg : public CRecurrenceRuleDlg {
public:
    static constexpr UINT kTemplateId = 2228;
    static constexpr UINT kDayFormId = 1078;
    static constexpr UINT kMonthId = 1079;
    static constexpr UINT kDayId = 1081;
    static constexpr UINT kTypeFormId = 1086;
    static constexpr UINT kOrdinalId = 1084;
    static constexpr UINT kKindId = 1083;
    static constexpr UINT kTypeMonthId = 1080;
    void SetRule(CBCGPRecurrenceBaseRule* pRule) override;
    BOOL UpdateRule(const COleDateTime& start) override;
    UINT GetDialogID() const override { return kTemplateId; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableForm();
};

class CRecurrenceDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2213;
    static constexpr UINT kStartTimeId = 1077;
    static constexpr UINT kEndTimeId = 439;
    static constexpr UINT kRangeStartId = 1075;
    static constexpr UINT kEndDateId = 287;
    static constexpr UINT kDurationId = 1079;
    static constexpr UINT kCountId = 1065;
    static constexpr UINT kDailyId = 1068;
    static constexpr UINT kWeeklyId = 1069;
    static constexpr UINT kMonthlyId = 1059;
    static constexpr UINT kYearlyId = 1060;
    static constexpr UINT kNoEndId = 1062;
    static constexpr UINT kEndAfterId = 1063;
    static constexpr UINT kEndById = 1064;
    static constexpr UINT kRemoveId = 391;
    static constexpr UINT kPlaceId = 1070;
    static constexpr UINT kHelpId = 57670;
    // "The recurrence pattern is not valid."
    static constexpr UINT kNotValidId = 61448;
    // "Any exceptions associated with this recurring appointment will be lost. Is this OK?"
    static constexpr UINT kExceptionsLostId = 61450;

    // The rule is copied; its kind is the one chosen at first.
    CRecurrenceDlg(const CBCGPRecurrenceBaseRule& rule, BOOL allowRemove, BOOL warnExceptions, CWnd* parent);
    ~CRecurrenceDlg() override;

    // The rule of the chosen kind (the dialog's); null after "&Remove
    // Recurrence".
    CBCGPRecurrenceBaseRule* GetRule() const;
    // The page at a position (0 daily ... 3 yearly); null before the
    // dialog runs.
    CRecurrenceRuleDlg* GetPage(int position) const { return m_Pages[static_cast<std::size_t>(position)].get(); }
    DWORD GetSelectedID() const { return m_ID; }
    UINT GetOccurrences() const { return m_nOccurrences; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void SelectRulePage(int position);
    void OnKind(UINT id);
    void OnRemove();
    // Reads the count (1 to 999; else the range message and false).
    bool ReadMembers();
    void ShowMembers();
    void CheckLimit(UINT id);
    bool IsChecked(UINT id) const;
    COleDateTime YearAfterStart() const;
    void OnStartOrDuration();
    void OnEndTime();
    CBCGPRecurrenceBaseRule* Rule(DWORD id) const;

    CBCGPDateTimeCtrl3 m_StartTime;
    CBCGPDateTimeCtrl3 m_EndTime;
    CBCGPDateTimeCtrl3 m_RangeStart;
    CBCGPDateTimeCtrl3 m_EndDate;
    CBCGPDurationCtrl m_Duration;

    std::vector<DWORD> m_RuleIDs;
    // By rule identifier (index 0 unused).
    std::array<std::unique_ptr<CBCGPRecurrenceBaseRule>, 5> m_Rules;
    std::array<std::unique_ptr<CRecurrenceRuleDlg>, 4> m_Pages;
    CRecurrenceRuleDlg* m_pCurrentPage = nullptr;
    DWORD m_ID = 0;
    UINT m_nOccurrences = 10;
    BOOL m_bAllowRemove;
    BOOL m_bWarnExceptions;
    // Set while the dialog fills its own controls.
    bool m_bShowing = false;
};
