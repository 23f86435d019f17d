// The dialogs the delivery window opens for its delivery. Each writes to
// the delivery only when the user confirms with OK. User-interface thread
// only.
#pragma once

#include "itempanes/DeliveryActivity.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/wnd.h"

#include <memory>

#include <cstdint>
#include <string>
#include <vector>

class CDeliveryNode;

// "Greetings": the text put before and the text put after each new message
// of the delivery.
class CDeliveryGreetings : public CDialog {
public:
    static constexpr UINT kTemplateId = 75;
    static constexpr UINT ID_BEFORE = 354, ID_AFTER = 353;

    CDeliveryGreetings(CDeliveryNode& delivery, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    static void RegisterTemplate();

private:
    CDeliveryNode& m_Delivery;
};

// "E-mail Addresses": the delivery's addresses, one of them the default,
// added, edited in place, removed (after a question) and made the default
// on a working copy; OK replaces the delivery's list and default only when
// they differ, and tells the caller so. Return in "New:" adds what it holds.
class CDeliveryAddresses : public CDialog {
public:
    static constexpr UINT kTemplateId = 77;
    static constexpr UINT ID_ADD = 240, ID_NEW = 243, ID_EDIT = 300, ID_REMOVE = 391, ID_SET_DEFAULT = 401,
                          ID_LIST = 244, ID_HELP = 57670;

    CDeliveryAddresses(CDeliveryNode& delivery, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The buttons' handlers; the tests press them too.
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSetDefault();
    void UpdateButtons();
    // Whether OK wrote into the delivery.
    bool IsChanged() const { return m_bChanged; }
    // The working copy and the default's place in it (-1: none).
    const std::vector<std::string>& GetAddresses() const { return m_Addresses; }
    int GetDefault() const { return m_nDefault; }
    CListCtrl* GetList() const;

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The address as the list shows it.
    std::string Shown(int index) const;
    // The text of "New:", trimmed.
    std::string NewAddress() const;
    void Enable(UINT id, bool on);

    CDeliveryNode& m_Delivery;
    std::vector<std::string> m_Addresses;
    int m_nDefault = -1;
    bool m_bEditing = false;
    bool m_bChanged = false;
};

// "Encryption Options": how mail to the delivery is encrypted: the
// program's own encryption with a password (typed twice, masked, stored in
// capitals, at most 21 characters), PGP with the recipients' keys and a
// signing key (only with a PGP provider that is available), or none. OK
// writes every setting with one change notification and marks the
// delivery encrypted unless "Don't encrypt email" is chosen. A new secret
// that no secret store can keep would be written into the data file as it
// is: the user is asked first, and "No" keeps the dialog open.
class CDeliveryPasswordDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 76;
    static constexpr UINT ID_OWN = 309, ID_PGP = 310, ID_NONE = 311;
    static constexpr UINT ID_PASSWORD = 373, ID_CONFIRM = 374, ID_CHANGE_PASSWORD = 266;
    static constexpr UINT ID_KEYS = 377, ID_EDIT_KEYS = 376, ID_PASSPHRASE = 371, ID_SIGN = 378, ID_SIGNING_KEY = 375,
                          ID_EDIT_KEY = 379;
    static constexpr std::size_t kMaxPassword = 21;
    static constexpr const char* kNotKept =
        "The desktop's secret store does not answer, so this password is kept only until Quillbox ends. It is "
        "not written into the data file: enter it again in the next session.";

    CDeliveryPasswordDialog(CDeliveryNode& delivery, CWnd* parent);
    ~CDeliveryPasswordDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The controls' handlers; the tests press them too.
    void OnModeChanged();
    // Takes the typed password when both texts agree; false (with the
    // message) when they do not.
    bool OnChangePassword();
    bool IsChangingPassword() const { return m_bChanging; }

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int Mode() const;
    void Enable(UINT id, bool on);
    void FillKeys();
    void OnEditKeys();
    void OnEditKey();
    bool HasProvider() const;

    CDeliveryNode& m_Delivery;
    bool m_bChanging = false;
    std::int32_t m_nMode;
    std::string m_sPassword;
    std::string m_sPassphrase;
    std::string m_sSigningKey;
    std::string m_sSigningPassphrase;
    std::vector<std::string> m_Keys;
    bool m_bSign;
};

// A list control whose column dividers cannot be dragged.
class CStaticListCtrl : public CListCtrl {};

// One month of the activity plot: a row per week, three columns per
// weekday (the day, the received and the sent count).
class CActivityCtrl : public CStaticListCtrl {
public:
    int m_nMonth = 1, m_nYear = 2000;
    // The column of the 1st in the first row; the first free column of the
    // last row; the number of rows.
    int m_nFirstColumn = 0, m_nFreeColumn = 0, m_nRows = 0;
};

// "Plot of Activity for ...": three months of the delivery's mail a day,
// received and sent, scrolled back over the log by a vertical scroll bar,
// with a legend of the cell colours.
class CDeliveryActivityPlotDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 5050;
    static constexpr UINT ID_GRIDS[3] = {1320, 1551, 1552};
    static constexpr UINT ID_MONTHS[3] = {1574, 1575, 1576};
    static constexpr UINT ID_SCROLL = 1550, ID_LEGEND = 1579, ID_HELP = 1580;
    static constexpr UINT ID_WEEKDAYS = 1600;   // 7 labels a grid, 1600 + 7 * grid + day

    CDeliveryActivityPlotDlg(CDeliveryNode& delivery, CWnd* parent);
    ~CDeliveryActivityPlotDlg() override;

    BOOL OnInitDialog() override;
    const CDeliveryActivity& GetActivity() const { return *m_pActivity; }
    CActivityCtrl* Grid(int i) const;
    // How many months the scroll bar covers; 0 when it is hidden.
    int GetMonthsToScroll() const { return m_nMonths; }
    // The text and the colours of a grid's cell: the background, the text
    // colour.
    struct Cell {
        std::string text;
        COLORREF background;
        COLORREF ink;
    };
    Cell CellOf(const CActivityCtrl& grid, int row, int column) const;

    static void RegisterTemplate();

protected:
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOut(CActivityCtrl& grid, int index);
    void FillMonth(int index, int month, int year);
    void ShowMonthsBack(int back);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);

    CDeliveryNode& m_Delivery;
    std::unique_ptr<CDeliveryActivity> m_pActivity;
    CActivityCtrl m_Grids[3];
    CStaticListCtrl m_Legend;
    CFont m_BoldFont;
    int m_nColumnWidth = 0;
    int m_nMonths = 0;
    // How many months back from the current one the top grid shows.
    int m_nBack = 0;
};
