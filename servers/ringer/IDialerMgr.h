// The dialler's interface: the user's number formats and remembered numbers,
// a window to pick or type a number, and dialling, which hands the number to
// the desktop's tel: handler. Made in process by CLSID or ProgID from the
// class table (platform/com). User-interface thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/messages.h"

inline constexpr CLSID CLSID_DialerMgr = {
    0xE95E1677, 0xAE79, 0x450E, {0x8D, 0x66, 0x49, 0xBB, 0x4E, 0x87, 0xC9, 0x92}};
inline constexpr IID IID_IDialerMgr = {
    0xBF504EDA, 0xA83B, 0x42C6, {0xAD, 0xD0, 0xA7, 0x10, 0xBC, 0x32, 0x4B, 0x7F}};

struct IDialerMgr : IUnknown {
    virtual HRESULT ClearSpecList() = 0;
    // A format of the type's numbers: "#", "!", "A", "C" and digits stand
    // for digits; a first letter other than "A" and "C" makes it a letter
    // format, the only kind a number is recognised by, and "+" in such a
    // format takes the digits that follow.
    virtual HRESULT AddSpec(BSTR type, BSTR format) = 0;
    virtual HRESULT ClearPhonesHistory() = 0;
    // Puts the number first (at most 20 kept, no two equal); E_POINTER for
    // a null text.
    virtual HRESULT AddPhoneToHistory(BSTR phone) = 0;
    virtual HRESULT IsVisible(BOOL* visible) = 0;
    // Makes the window under the parent unless it exists.
    virtual HRESULT Show(HWND parent) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT GetNumbersHistorySize(unsigned long* size) = 0;
    // Entry 0 is the most recent; an empty text past the end.
    virtual HRESULT GetNumberFromHistory(unsigned long index, BSTR* number) = 0;
    // Whether recognised numbers are put into the international form.
    virtual HRESULT get_ExpandPhoneNumber(BOOL* expand) = 0;
    virtual HRESULT put_ExpandPhoneNumber(BOOL expand) = 0;
    // Makes the window unless it exists, then dials the first number of the
    // text that fits a letter format, else the text as typed.
    virtual HRESULT Dial(BSTR text, HWND parent) = 0;
    // The area code of the place the user dials from (a setting the host
    // hands over; the country code comes from the locale's telephone
    // category). Empty: numbers are not expanded.
    virtual HRESULT get_CityCode(BSTR* code) = 0;
    virtual HRESULT put_CityCode(BSTR code) = 0;

protected:
    ~IDialerMgr() = default;
};
