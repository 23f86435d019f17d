/*
 * Turns the line's hidden links into an address list text and back, and runs the menu that ticks
 * the document's deliveries on and off in it. GetAddressText is the reading half and
 * SetAddressText the writing half. The menu object reads the line through the first when it
 * collects and changes it through the second when a command comes. One menu object serves a whole
 * opening, since its command ids are only positions in what it collected; it is dropped after a
 * command and before each new menu is built.
 */
#include "itempanes/AddressEdit.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "foundation/QBXException.h"
#include "plaintools/EMailUtils.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/menu.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "MessageCtrls";

bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

std::u32string Trim(std::u32string_view text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return std::u32string(text.substr(a, b - a));
}

std::string Reference(const std::string& address, const std::string& name)
{
    std::string out;
    CreateEMailReference(address.c_str(), name.c_str(), out);
    return out;
}

// Gives null for a null node as well as for another kind of node, so the result of a search that
// found nothing can be passed straight in.
const CDeliveryNode* AsDelivery(const CNode* node)
{
    return dynamic_cast<const CDeliveryNode*>(node);
}

}  // namespace

// ---- the line ----

CAddressEdit::CAddressEdit(CQBX* document, CPopupMenuPresenter* presenter) : m_pQBX(document), m_pPresenter(presenter)
{
    // The object that filled the menu must also answer its command, as the id means a position in
    // that object's list. Dropping it afterwards makes the next use read the changed line afresh.
    MapCommandRange(CAddressEditRCM::ID_FIRST, CAddressEditRCM::ID_LAST, [this](UINT id) {
        GetRecipientMenu().OnCommand(id);
        m_pRCM.reset();
    });
    MapUpdateRange(CAddressEditRCM::ID_FIRST, CAddressEditRCM::ID_LAST,
                   [this](CCmdUI* cmdUI) { GetRecipientMenu().OnUpdateCommand(cmdUI); });
}

CAddressEdit::~CAddressEdit() = default;

std::string CAddressEdit::GetAddressText() const
{
    using richlinks::ToUtf8;
    // The base class is named because this class's own GetText is built on this function. The text
    // is walked as UTF-32, so cursor, start and end count whole characters.
    const std::u32string text = richlinks::FromUtf8(CRichEditCtrl::GetText());
    std::string result;
    std::size_t cursor = 0;
    std::u32string target, visible;
    std::size_t start = 0, end = 0;
    bool endsWithLink = false;
    while (cursor < text.size() && ParseHiddenLink(text, cursor, target, visible, start, end)) {
        std::u32string name;
        // Quotes and "<" typed around a link are dropped from the name. With "Ann" < in front of a
        // link that shows its own address, the name becomes Ann, and the ">" behind the link is
        // skipped below.
        for (char32_t c : std::u32string_view(text).substr(cursor, start - cursor))
            if (c != U'"' && c != U'<')
                name += c;
        name = Trim(name);
        // A link that shows its own address adds no name. Otherwise both parts count: plain text
        // Ann before a link showing Lee gives Ann Lee.
        if (visible != target) {
            if (!name.empty())
                name += U' ';
            name += Trim(visible);
        }
        const std::string reference = Reference(ToUtf8(target), ToUtf8(name));
        if (!result.empty())
            result += ", ";
        result += reference;
        // The cursor still stands in front of this link here, so the flag keeps the code below
        // from taking the link's raw text for plain text.
        if (end >= text.size()) {
            endsWithLink = true;
            break;
        }
        cursor = end;
        while (cursor < text.size() && (text[cursor] == U'>' || text[cursor] == U' '))
            ++cursor;
        if (cursor < text.size() && (text[cursor] == U',' || text[cursor] == U';'))
            ++cursor;
    }
    if (endsWithLink || cursor >= text.size())
        return result;
    std::u32string_view rest = std::u32string_view(text).substr(cursor);
    // Plain text behind the last link is passed on as typed, without being made into a reference;
    // only blanks at both ends and separators at its end go.
    while (!rest.empty() && (IsBlank(rest.back()) || rest.back() == U',' || rest.back() == U';'))
        rest.remove_suffix(1);
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    if (rest.empty())
        return result;
    if (!result.empty() && rest.front() != U',' && rest.front() != U';')
        result += ", ";
    result += ToUtf8(rest);
    return result;
}

void CAddressEdit::SetAddressText(const std::string& text)
{
    // The comparison is with the text the line reads as, so an unchanged line keeps its content
    // and its caret; a rewrite puts the caret at the end.
    if (GetAddressText() == text)
        return;
    ClearAll();
    const char* cursor = text.c_str();
    // A next that stays null ends the loop, so it is set anew for each entry.
    while (cursor) {
        std::string name;
        const char* next = nullptr;
        std::string address = GetAddress(cursor, name, &next, true);
        // An entry is cut only behind its "@", so separators typed in front
        // of an address stay in it; the link holds the address alone.
        const std::size_t first = address.find_first_not_of(" \t\r\n,;");
        address.erase(0, first == std::string::npos ? address.size() : first);
        if (!address.empty()) {
            // The length decides, not a count of entries, so a skipped entry leaves no stray
            // separator.
            if (GetTextLength() > 0)
                AppendText(", ");
            AppendLink(name, address);
        }
        cursor = next;
    }
    SetSel(GetTextLength(), GetTextLength());
}

bool CAddressEdit::BuildContextMenu(CMenu& menu)
{
    if (!m_bMenu)
        return false;
    if (!menu.CreatePopupMenu())
        CQBXException::RaiseError("TRUE == bOk", nullptr, kSource, -1);
    // A menu closed without a choice leaves its object behind; it would still describe the line as
    // it was at that opening.
    m_pRCM.reset();
    GetRecipientMenu().FillMenu(menu);
    return true;
}

void CAddressEdit::ShowContextMenu(POINT screen)
{
    if (!m_pPresenter)
        CQBXException::RaiseError("pFrame != NULL", nullptr, kSource, -1);
    CMenu menu;
    if (BuildContextMenu(menu))
        m_pPresenter->ShowPopupMenu(static_cast<HMENU>(menu), screen, nullptr, this);
}

void CAddressEdit::OnContextMenu(CWnd*, CPoint screenPoint)
{
    ShowContextMenu(screenPoint);
}

CAddressEditRCM& CAddressEdit::GetRecipientMenu()
{
    if (!m_pRCM) {
        m_pRCM = std::make_unique<CAddressEditRCM>(*this, m_pQBX);
        m_pRCM->Collect();
    }
    return *m_pRCM;
}

// ---- the recipient menu ----

CAddressEditRCM::CAddressEditRCM(CAddressEdit& line, CQBX* document) : m_Line(line), m_pQBX(document) {}

// Fills m_Addresses completely before m_Offered takes pointers to its keys. A std::map keeps its
// keys in place when entries are added, so the pointers hold until the next Collect clears both.
void CAddressEditRCM::Collect()
{
    if (!m_pQBX)
        return;
    m_Addresses.clear();
    m_Offered.clear();
    long a = 0, b = 0;
    m_Line.GetSel(a, b);
    m_bEdit = m_Line.IsSingleLink(a, b);
    ExtractEMailAddresses(m_Line.GetAddressText(), m_Addresses);
    const CDeliveryList& deliveries = m_pQBX->GetDeliveries();
    for (CNode* node : deliveries) {
        if (!node)
            CQBXException::RaiseError("NULL != pNode", nullptr, kSource, -1);
        const CDeliveryNode* delivery = AsDelivery(node);
        if (!delivery || !delivery->GetIncludeToAB())
            continue;
        // Only a default address with an "@" qualifies. The null stands for "not in the line",
        // which shows as no tick.
        const std::string* address = delivery->GetDefaultAddress();
        if (address && address->find('@') != std::string::npos)
            m_Offered.emplace(node, nullptr);
    }
    // A delivery found by an address in the line is offered even if the loop above passed it over,
    // so that it can be ticked off.
    for (const auto& [address, name] : m_Addresses)
        if (CNode* node = deliveries.FindSingleDeliveryByEmail(address))
            m_Offered[node] = &address;
}

void CAddressEditRCM::FillMenu(CMenu& menu) const
{
    // Ids are handed out in the order of m_Offered, which Entry counts back; change both together.
    // The range holds 50 ids, so 50 deliveries fit, or 49 when the edit entry takes the first;
    // further ones are left out.
    UINT id = ID_FIRST;
    if (m_bEdit)
        menu.AppendMenu(MF_STRING, id++, "Edit recipient...");
    for (const auto& [node, entry] : m_Offered) {
        if (id > ID_LAST)
            break;
        if (!node)
            CQBXException::RaiseError("NULL != pDelivery", nullptr, kSource, -1);
        std::string text;
        if (const CDeliveryNode* delivery = AsDelivery(node))
            CDeliveryItem(*delivery).CreateReferenceString(text);
        menu.AppendMenu(MF_STRING, id++, text.c_str());
    }
}

// The end iterator comes back both for the edit entry and for an id behind the last delivery; only
// edit tells them apart. With the edit entry offered, 40491 is that entry and 40493 gives k = 2,
// then 1, the second delivery.
CAddressEditRCM::Offered::const_iterator CAddressEditRCM::Entry(UINT id, bool& edit) const
{
    edit = false;
    UINT k = id - ID_FIRST;
    if (m_bEdit) {
        if (k == 0) {
            edit = true;
            return m_Offered.end();
        }
        --k;
    }
    if (k >= m_Offered.size())
        return m_Offered.end();
    return std::next(m_Offered.begin(), k);
}

void CAddressEditRCM::OnUpdateCommand(CCmdUI* cmdUI) const
{
    bool edit = false;
    const auto it = Entry(cmdUI->m_nID, edit);
    if (edit) {
        cmdUI->Enable(TRUE);
        return;
    }
    cmdUI->Enable(it != m_Offered.end());
    cmdUI->SetCheck(it != m_Offered.end() && it->second ? 1 : 0);
}

// Picking a delivery toggles it: a ticked one loses its address from the line, another gains its
// default address. The line is then rewritten whole from m_Addresses, so the recipients come out
// in the map's order.
void CAddressEditRCM::OnCommand(UINT id)
{
    if (!m_pQBX)
        return;
    bool edit = false;
    const auto it = Entry(id, edit);
    if (edit) {
        m_Line.EditHyperlink(true);
        return;
    }
    if (it == m_Offered.end())
        return;
    std::string remove;
    if (it->second) {
        remove = *it->second;
    } else if (const CDeliveryNode* delivery = AsDelivery(it->first)) {
        if (const std::string* address = delivery->GetDefaultAddress())
            m_Addresses.emplace(*address, delivery->GetName());
    }
    const CDeliveryList& deliveries = m_pQBX->GetDeliveries();
    std::string text;
    for (const auto& [address, name] : m_Addresses) {
        if (address == remove)
            continue;
        std::string reference;
        // An address that is the delivery's default one takes the delivery's present name; any
        // other address of that delivery keeps the name it had in the line.
        const CDeliveryNode* single = AsDelivery(deliveries.FindSingleDeliveryByEmail(address));
        const std::string* own = single ? single->GetDefaultAddress() : nullptr;
        if (own && *own == address)
            reference = Reference(*own, single->GetName());
        else
            reference = Reference(address, name);
        if (!text.empty())
            text += ", ";
        text += reference;
    }
    m_Line.SetAddressText(text);
}
