// CParsedEdit: an edit control that refuses the typed characters outside
// the classes it allows and tells its parent about each one refused
// (WM_COMMAND with its id and 0x8000; unless the parent answers -1 the
// default beep sounds). Control characters always pass; an edit that
// allows digits takes the decimal point and the user's decimal separator
// as digits; letters outside A to Z count as other characters.
// CRecipientPropertyDialog: "Recipient", the name and the address of one
// plain recipient of a group delivery. User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/wnd.h"

#include <string>

class CParsedEdit : public CEdit {
public:
    static constexpr WORD PES_NUMBERS = 0x0001;
    static constexpr WORD PES_LETTERS = 0x0002;
    static constexpr WORD PES_OTHERCHARS = 0x0004;
    static constexpr WORD PES_FLOATINGPOINT = 0x0008;
    static constexpr WORD PES_SIGNS = 0x0010;
    static constexpr WORD PES_ALL = 0xFFFF;
    // The high word of the refusal notice.
    static constexpr WORD kBadInput = 0x8000;

    // The classes of a typed character (a code point); allowed: the classes
    // of the edit (whether it takes digits decides the decimal point's).
    static WORD ClassOf(UINT character, WORD allowed);
    // Whether an edit of those classes takes the character.
    static bool Accepts(UINT character, WORD allowed)
    {
        return character < 32 || (ClassOf(character, allowed) & allowed) != 0;
    }

    // Takes over the parent's control of that id with those classes; false
    // (nothing done) when the parent has none.
    bool AttachToDlgItem(UINT id, CWnd* parent, WORD classes);
    WORD GetClasses() const { return m_wClasses; }
    void SetClasses(WORD classes) { m_wClasses = classes; }

    bool WantsCharsFirst() const override { return true; }

protected:
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    virtual void OnBadInput();

private:
    WORD m_wClasses = PES_ALL;
};

class CRecipientPropertyDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 92;
    static constexpr UINT ID_NAME = 357, ID_ADDRESS = 241;

    explicit CRecipientPropertyDialog(CWnd* parent);

    void SetData(const std::string& name, const std::string& address);
    void GetData(std::string& name, std::string& address) const;

    void DoDataExchange(CDataExchange* exchange) override;

    static void RegisterTemplate();

private:
    std::string m_sName;
    std::string m_sAddress;
};
