/*
 * Keeps a phone dialler behind a COM interface: the manager object owns one dialog object, which
 * holds the formats, the history and the city code whether or not its window exists. Text to dial
 * comes from the window or from a client and takes the same path: it is matched against the
 * formats, put in the history, turned into a URI and handed to the tel handler. Dialling needs the
 * window, so the manager shows it first. Failures to dial are told to the user in message boxes
 * and do not reach the COM caller.
 */
#include "servers/ringer/DialerMgr.h"

#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/wintypes/refcounted.h"
#include "servers/ringer/IDialerMgr.h"
#include "servers/ringer/PhoneNumbers_p.h"
#include "servers/ringer/TelHandler.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace ringer {
namespace {

constexpr UINT kTemplateId = 669;
constexpr UINT kNumberId = 1235;
constexpr UINT kTypeId = 614;
constexpr DWORD kEtchedHorizontal = 0x10;   // SS_ETCHEDHORZ
constexpr DWORD kDropDown = 0x2;            // CBS_DROPDOWN: an edit field over the list
constexpr std::size_t kHistoryLimit = 20;

constexpr char kNoFormats[] =
    "There are no phone number formats\rin the dialer options dialog. Choose Tools | Options | Dialer\rand "
    "configure the formats.";
constexpr char kManuallyEntered[] = "Manually entered";
constexpr char kNoDialer[] = "The default dialer application was not found on your system.";
constexpr char kTooLong[] = "Phone number is too long.";
constexpr char kUnknownError[] = "Unknown error has occurred while dialing.";

// Each dialog object calls this from its constructor, and call_once keeps the registration to one
// per process. It has to precede Create, which finds the template by kTemplateId.
void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 196;
        dialog.cy = 58;
        dialog.caption = "Dialer";
        dialog.fontFace = "MS Sans Serif";
        dialog.fontPoints = 8;
        auto& items = dialog.items;
        // Positions and sizes are in dialog units, which scale with the font. Labels that no code
        // looks up share the id 0xFFFF, while the type field has its own because DialText writes
        // to it.
        items.emplace_back("Static", "Dialing:", 0xFFFF, child, 7, 9, 30, 8);
        items.emplace_back("ComboBox", "", kNumberId, child | WS_TABSTOP | WS_VSCROLL | kDropDown, 40, 7, 149,
                           90);
        items.emplace_back("Static", "Type: ", 0xFFFF, child, 7, 24, 30, 8);
        items.emplace_back("Static", "", kTypeId, child, 40, 24, 149, 8);
        items.emplace_back("Static", "", 0xFFFF, child | kEtchedHorizontal, 7, 34, 182, 1);
        // As the default button with IDOK it also answers Enter, which leads to OnOK and dials.
        items.emplace_back("Button", "&Dial", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 85, 39, 50, 14);
        items.emplace_back("Button", "&Close", IDCANCEL, child | WS_TABSTOP, 139, 39, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

// All the dialler's state, and while shown its window.
class CDialerDlg : public CDialog {
public:
    CDialerDlg() { RegisterTemplate(); }
    // Destroys the window here, while the members its handlers use still exist.
    ~CDialerDlg() override { DestroyWindow(); }

    bool IsShown() const { return GetSafeHwnd() != nullptr; }
    // Does nothing when the window is there, so a different parent is then ignored. A parent
    // handle that belongs to no permanent CWnd gives null, and the dialog is created without that
    // parent.
    void Show(HWND parent)
    {
        if (!IsShown())
            Create(kTemplateId, CWnd::FromHandlePermanent(parent));
    }

    // Newest first and without duplicates: adding B to A, B, C gives B, A, C. A 21st number pushes
    // out the oldest. Do not pass a reference to an element of m_history, as the erase moves or
    // destroys it.
    void AddToHistory(const std::string& number)
    {
        m_history.erase(std::remove(m_history.begin(), m_history.end(), number), m_history.end());
        m_history.push_front(number);
        if (m_history.size() > kHistoryLimit)
            m_history.resize(kHistoryLimit);
    }

    // Without a window it returns silently, since the list, the type field and the messages all
    // need one. Text that no format recognises is dialled as it is, with the type "Manually
    // entered".
    void DialText(const std::string& text)
    {
        if (!IsShown())
            return;
        const std::string city = m_sCityCode;
        const std::string country = GetLocaleCountryCode();
        std::string number = text;
        std::string type = kManuallyEntered;
        if (std::optional<CRecognized> recognized = m_formats.Recognize(text, m_bExpand, country, city)) {
            number = recognized->number;
            type = recognized->format.type;
        }
        if (number.empty() || type.empty())
            return;
        // Stored before the call is tried, so a number that could not be dialled is in the history
        // too and can be chosen again.
        AddToHistory(number);
        FillNumbers();
        SetDlgItemText(kTypeId, type);

        // No URI means the number is reported as too long and the handler is not called.
        const std::optional<std::string> uri = TelUri(number, country, city);
        if (!uri) {
            Error(kTooLong);
            return;
        }
        switch (GetTelHandler().Call(*uri)) {
        case CallResult::Handed:
            break;
        case CallResult::NoHandler:
            Error(kNoDialer);
            break;
        case CallResult::Failed:
            Error(kUnknownError);
            break;
        }
    }

    CPhoneFormats m_formats;
    std::deque<std::string> m_history;
    bool m_bExpand = true;
    std::string m_sCityCode;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Only a notice: the dialog opens all the same, and numbers can still be typed and
        // dialled.
        if (m_formats.IsEmpty())
            Error(kNoFormats);
        FillNumbers();
        return TRUE;
    }
    // The base class is not called, as it would end the dialog. The window stays open for the next
    // number.
    void OnOK() override { DialText(Numbers().GetWindowText()); }
    // The window was made with Create and is modeless, so it is destroyed rather than ended with
    // EndDialog. The history and settings live in the object and remain for the next Show.
    void OnCancel() override { DestroyWindow(); }

private:
    // Valid only while the window exists, because GetDlgItem's result is dereferenced unchecked.
    // The callers are the window's own handlers and DialText after its IsShown test.
    CComboBox& Numbers() { return *static_cast<CComboBox*>(GetDlgItem(kNumberId)); }
    void FillNumbers()
    {
        CComboBox& box = Numbers();
        // Rebuilds the list in history order, so index 0 is the newest number. Selecting it also
        // puts it in the edit field, where after a dial the recognised form replaces what was
        // typed.
        box.ResetContent();
        for (const std::string& number : m_history)
            box.AddString(number.c_str());
        if (!m_history.empty())
            box.SetCurSel(0);
    }
    void Error(const char* text) { MessageBox(GetSafeHwnd(), text, nullptr, MB_OK | MB_ICONERROR); }
};

// Stores the result of a getter, or returns E_POINTER when the caller gave no place for it.
template <typename T>
HRESULT Give(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

class CDialerMgr final : public CRefCounted<IDialerMgr> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_IDialerMgr}); }

    HRESULT ClearSpecList() override
    {
        m_dlg.m_formats.Clear();
        return S_OK;
    }
    HRESULT AddSpec(BSTR type, BSTR format) override
    {
        m_dlg.m_formats.Add(BstrToUtf8(type), BstrToUtf8(format));
        return S_OK;
    }
    HRESULT ClearPhonesHistory() override
    {
        m_dlg.m_history.clear();
        return S_OK;
    }
    HRESULT AddPhoneToHistory(BSTR phone) override
    {
        if (!phone)
            return E_POINTER;
        m_dlg.AddToHistory(BstrToUtf8(phone));
        return S_OK;
    }
    HRESULT IsVisible(BOOL* visible) override { return Give<BOOL>(visible, m_dlg.IsShown() ? TRUE : FALSE); }
    HRESULT Show(HWND parent) override
    {
        m_dlg.Show(parent);
        return S_OK;
    }
    // Closes only the window. The formats, the history and the city code are kept.
    HRESULT Close() override
    {
        m_dlg.DestroyWindow();
        return S_OK;
    }
    HRESULT GetNumbersHistorySize(unsigned long* size) override
    {
        return Give<unsigned long>(size, static_cast<unsigned long>(m_dlg.m_history.size()));
    }
    // Index 0 is the newest number. An index past the end gives an empty string and still S_OK, so
    // callers take the bound from GetNumbersHistorySize. The caller frees the string.
    HRESULT GetNumberFromHistory(unsigned long index, BSTR* number) override
    {
        if (!number)
            return E_POINTER;
        *number = SysAllocStringUtf8(index < m_dlg.m_history.size() ? m_dlg.m_history[index] : std::string());
        return S_OK;
    }
    HRESULT get_ExpandPhoneNumber(BOOL* expand) override { return Give<BOOL>(expand, m_dlg.m_bExpand ? TRUE : FALSE); }
    HRESULT put_ExpandPhoneNumber(BOOL expand) override
    {
        m_dlg.m_bExpand = expand != 0;
        return S_OK;
    }
    // Show comes first because DialText does nothing without a window. S_OK says only that the
    // attempt was made, not that a call was placed.
    HRESULT Dial(BSTR text, HWND parent) override
    {
        m_dlg.Show(parent);
        m_dlg.DialText(BstrToUtf8(text));
        return S_OK;
    }
    HRESULT get_CityCode(BSTR* code) override
    {
        if (!code)
            return E_POINTER;
        *code = SysAllocStringUtf8(m_dlg.m_sCityCode);
        return S_OK;
    }
    HRESULT put_CityCode(BSTR code) override
    {
        m_dlg.m_sCityCode = BstrToUtf8(code);
        return S_OK;
    }

private:
    // Private, so the object can be neither deleted from outside nor put on the stack. It ends
    // through its reference count, and m_dlg then takes its window with it.
    ~CDialerMgr() override = default;
    CDialerDlg m_dlg;
};

}  // namespace
}  // namespace ringer

// Must run before a client creates the dialler by its class id or ProgID.
void RegisterRingerClasses()
{
    RegisterComClassOf<ringer::CDialerMgr>(CLSID_DialerMgr, "Ringer.DialerMgr");
}
