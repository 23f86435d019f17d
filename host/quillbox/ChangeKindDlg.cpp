/*
 * Finds the kinds that a whole selection can be turned into, lets the user pick one and makes the
 * new items. OfferedKinds filters the shared list of targets, the dialog shows what is left by its
 * labels, and ChangeKinds takes the items one by one with the kind picked. The list's rows and
 * m_kinds must keep the same order, because the selected row is used directly as an index.
 */
#include "host/quillbox/ChangeKindDlg.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"

#include <algorithm>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void RegisterTemplate()
{
    using D = CChangeKindDlg;
    widgetkit::RegisterModalTemplateOnce(D::kTemplateId, 220, 80, "Change Kind", [](DialogTemplate& dialog) {
        dialog.items.emplace_back("Static", "", D::kWhatId, kChild, 6, 6, 208, 20);
        dialog.items.emplace_back("Static", "&New kind:", 0xFFFF, kChild, 6, 34, 40, 8);
        dialog.items.emplace_back("ComboBox", "", D::kKindsId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                  50, 32, 110, 120);
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 106, 60, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 164, 60, 50, 14);
    });
}

std::string Quoted(const CElement& item)
{
    return "\"" + item.GetTextForDisplayCaption(true) + "\"";
}

}  // namespace

std::string KindLabel(const qbxhost::SKindName& kind)
{
    struct Label {
        NODETYPE type;
        const char* text;
    };
    // Kinds whose label is not simply their name. Any other name only gets its first ASCII letter
    // raised, so "topic" becomes "Topic".
    static constexpr Label labels[] = {{NT_FILE, "Data File"}, {NT_EMAIL, "E-mail"}, {NT_EMAIL_FILTER, "Filter"}};
    for (const Label& label : labels)
        if (label.type == kind.type)
            return label.text;
    std::string text = kind.name;
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

std::vector<qbxhost::SKindName> OfferedKinds(const std::vector<CElement*>& items)
{
    std::vector<qbxhost::SKindName> offered;
    // all_of is true for an empty range, so without this test an empty selection would be offered
    // every kind.
    if (items.empty())
        return offered;
    for (const qbxhost::SKindName& kind : qbxhost::GetKindChangeTargets()) {
        const bool all = std::all_of(items.begin(), items.end(), [&kind](const CElement* item) {
            const auto* parent = dynamic_cast<const CElement*>(item->GetParent());
            // The order matters: the parent is tested before it is dereferenced. One item that has
            // the kind already, has no element as parent or is in a read-only document rules the
            // kind out for the whole selection.
            return parent && item->GetNodeType() != kind.type && item->GetQBX() && !item->GetQBX()->IsReadOnlyMode() &&
                   qbxhost::WhyKindChangeRefused(*item, Quoted(*item), *parent, Quoted(*parent), kind).empty();
        });
        if (all)
            offered.push_back(kind);
    }
    return offered;
}

SKindChanges ChangeKinds(const std::vector<CElement*>& items, const qbxhost::SKindName& kind)
{
    SKindChanges changes;
    for (CElement* item : items) {
        auto* parent = dynamic_cast<CElement*>(item->GetParent());
        if (!parent)
            continue;
        // The place just after the source: an item at index 2 gets its new item at 3. It is looked
        // up afresh for each item, since new items made earlier in the loop shift the siblings
        // behind them.
        const int index = static_cast<int>(parent->GetIndexOf(*item)) + 1;
        const qbxhost::SKindChange change =
            qbxhost::ChangeKind(*item, Quoted(*item), *parent, Quoted(*parent), index, kind);
        // An item that fails adds its error and the loop goes on, so one call can return both new
        // items and errors.
        if (change.pMade)
            changes.made.push_back(change.pMade);
        else
            changes.errors.push_back(change.error);
        changes.bPartial = changes.bPartial || change.bPartial;
    }
    return changes;
}

CChangeKindDlg::CChangeKindDlg(std::string what, std::vector<qbxhost::SKindName> kinds, CWnd* parent)
    : CDialog(kTemplateId, parent), m_sWhat(std::move(what)), m_kinds(std::move(kinds))
{
    RegisterTemplate();
}

BOOL CChangeKindDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kWhatId, "Make a new item of another kind from " + m_sWhat + "; it stays as it is.");
    SubclassDlgItem(kKindsId, &m_list);
    for (const qbxhost::SKindName& kind : m_kinds)
        m_list.AddString(KindLabel(kind).c_str());
    m_list.SetCurSel(0);
    return TRUE;
}

void CChangeKindDlg::OnOK()
{
    const int chosen = m_list.GetCurSel();
    // GetCurSel answers -1 when no row is selected; the dialog then stays open and m_nChosen keeps
    // its value, so GetChosen is not given a row outside m_kinds.
    if (chosen < 0 || chosen >= static_cast<int>(m_kinds.size()))
        return;
    m_nChosen = chosen;
    EndDialog(IDOK);
}

}  // namespace quillbox
