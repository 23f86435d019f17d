/*
 * Filters typed characters by class and runs a small name and address dialog. A typed character
 * enters OnChar, which asks Accepts and through it ClassOf, then either hands it to the base edit
 * or reports it through OnBadInput. The dialog's layout is built in code and registered under its
 * template id; its two strings travel from SetData through the data exchange to GetData.
 */
#include "itempanes/ParsedEdit.h"

#include "itempanes/DialogTemplates.h"

#include "plaintools/NumberUtils.h"
#include "platform/ui/resources.h"
#include "platform/ui/sound.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kHelpId = 57670;

// Both edits and the last button end at 138 (38 + 100, 98 + 40), which leaves the same margin of 6
// in the width of 144 as on the left. The items stand in tab order.
DialogTemplate RecipientTemplate()
{
    DialogTemplate d = itempanes::ModalTemplate(144, 70, "Recipient");
    d.items.emplace_back("Static", "Name", 0xFFFF, kChild, 6, 8, 30, 8);
    d.items.emplace_back("Edit", "", CRecipientPropertyDialog::ID_NAME, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                         38, 6, 100, 12);
    d.items.emplace_back("Static", "Address", 0xFFFF, kChild, 6, 26, 30, 8);
    d.items.emplace_back("Edit", "", CRecipientPropertyDialog::ID_ADDRESS,
                         kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 38, 24, 100, 12);
    d.items.emplace_back("Button", "&OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 6, 48, 40, 14);
    d.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 52, 48, 40, 14);
    d.items.emplace_back("Button", "&Help", kHelpId, kChild | WS_TABSTOP, 98, 48, 40, 14);
    return d;
}

}  // namespace

// ---- The filtered edit ----------------------------------------------------------------------------

WORD CParsedEdit::ClassOf(UINT character, WORD allowed)
{
    if (character < 32)
        return PES_ALL;
    if (character >= '0' && character <= '9')
        return PES_NUMBERS;
    if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z'))
        return PES_LETTERS;
    // The answer depends on the edit: with PES_NUMBERS allowed, '.' gives 0x0009, which shares a
    // bit with 0x0001 and passes; with PES_LETTERS alone it gives 0x0004 and is refused. The cast
    // keeps a separator above 127 from turning negative where char is signed.
    if (character == '.' || character == static_cast<unsigned char>(GetDecimalSeparator()))
        return (allowed & PES_NUMBERS) ? (PES_NUMBERS | PES_FLOATINGPOINT) : PES_OTHERCHARS;
    if (character == '-' || character == '+')
        return PES_SIGNS;
    return PES_OTHERCHARS;
}

bool CParsedEdit::AttachToDlgItem(UINT id, CWnd* parent, WORD classes)
{
    auto* dialog = dynamic_cast<CDialog*>(parent);
    if (!dialog || !dialog->GetDlgItem(id))
        return false;
    m_wClasses = classes;
    return dialog->SubclassDlgItem(id, this) != FALSE;
}

void CParsedEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    if (Accepts(character, m_wClasses)) {
        CEdit::OnChar(character, repeat, flags);
        return;
    }
    OnBadInput();
}

void CParsedEdit::OnBadInput()
{
    CWnd* parent = GetParent();
    // Sent, not posted, because the answer decides about the beep; without a parent it counts as 0
    // and the beep sounds.
    const LRESULT answer = parent ? parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kBadInput),
                                                        reinterpret_cast<LPARAM>(GetSafeHwnd()))
                                  : 0;
    if (answer != -1)
        MessageBeep(0xFFFFFFFF);
}

// ---- The recipient dialog -----------------------------------------------------------------------

void CRecipientPropertyDialog::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, RecipientTemplate);
}

CRecipientPropertyDialog::CRecipientPropertyDialog(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

void CRecipientPropertyDialog::SetData(const std::string& name, const std::string& address)
{
    m_sName = name;
    m_sAddress = address;
}

void CRecipientPropertyDialog::GetData(std::string& name, std::string& address) const
{
    // Reads the members, not the controls, so typed text shows here once a saving data exchange
    // has run.
    name = m_sName;
    address = m_sAddress;
}

void CRecipientPropertyDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, ID_NAME, m_sName);
    DDX_Text(exchange, ID_ADDRESS, m_sAddress);
}
