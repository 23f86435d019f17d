#include "host/quillbox/ItemPropertiesDlg.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "host/common/LocalTime.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"

#include <initializer_list>
#include <utility>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void RegisterTemplate()
{
    using D = CItemPropertiesDlg;
    widgetkit::RegisterModalTemplateOnce(D::kTemplateId, 240, 178, "Properties", [](DialogTemplate& dialog) {
        dialog.items.emplace_back("Static", "&Caption:", 0xFFFF, kChild, 6, 8, 50, 8);
        dialog.items.emplace_back("Edit", "", D::kCaptionId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 6,
                                  174, 12);
        dialog.items.emplace_back("Static", "", D::kFactsId, kChild, 6, 24, 228, 40);
        dialog.items.emplace_back("Static", "To-do &level:", 0xFFFF, kChild, 6, 72, 50, 8);
        dialog.items.emplace_back("ComboBox", "", D::kTodoId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60,
                                  70, 60, 60);
        const std::pair<UINT, const char*> boxes[] = {{D::kCheckMarkId, "Check &mark"},
                                                      {D::kHotSpotId, "&Hot spot"},
                                                      {D::kReadOnlyId, "&Read-only"},
                                                      {D::kLockedId, "Loc&ked against deletion"}};
        int y = 90;
        for (const auto& [id, label] : boxes) {
            dialog.items.emplace_back("Button", label, id, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, y, 150, 10);
            y += 14;
        }
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 126, 158, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, 158, 50, 14);
    });
}

std::string TimeLine(const char* label, const COleDateTime& when)
{
    return when.GetStatus() == COleDateTime::valid ? std::string(label) + qbxhost::LocalTimeText(when) + "\n"
                                                   : std::string();
}

CButton* Box(const CWnd& dialog, UINT id)
{
    return dynamic_cast<CButton*>(dialog.GetDlgItem(id));
}

}  // namespace

SItemProperties SItemProperties::Of(const CElement& item)
{
    SItemProperties props;
    props.caption = item.GetCaption();
    props.todoLevel = static_cast<int>(item.GetTodoLevel());
    props.checkMark = item.IsCheckMark();
    props.hotSpot = item.IsHotSpot();
    props.readOnly = item.GetReadOnly() == &item;
    props.lockedForDelete = item.IsLockedForDelete();
    return props;
}

bool SItemProperties::CanChangeCaption(const CElement& item)
{
    const CQBX* qbx = item.GetQBX();
    return !item.GetReadOnly() && !(qbx && qbx->IsReadOnlyMode());
}

CItemPropertiesDlg::CItemPropertiesDlg(const CElement& item, CWnd* parent)
    : CDialog(kTemplateId, parent), m_item(item), m_props(SItemProperties::Of(item))
{
    RegisterTemplate();
}

BOOL CItemPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SubclassDlgItem(kTodoId, &m_todo);
    for (const char* level : {"None", "1", "2", "3"})
        m_todo.AddString(level);
    m_todo.SetCurSel(m_props.todoLevel);
    SetDlgItemText(kCaptionId, m_props.caption);
    const auto* parent = dynamic_cast<const CElement*>(m_item.GetParent());
    SetDlgItemText(kFactsId, "Kind: " + m_item.NodeTypeName() + "\n" +
                                 (parent ? "In: " + parent->GetCaption() + "\n" : std::string()) +
                                 TimeLine("Created: ", m_item.GetCreationTime()) +
                                 TimeLine("Modified: ", m_item.GetModificationTime()));
    const std::pair<UINT, bool> checks[] = {{kCheckMarkId, m_props.checkMark},
                                            {kHotSpotId, m_props.hotSpot},
                                            {kReadOnlyId, m_props.readOnly},
                                            {kLockedId, m_props.lockedForDelete}};
    for (const auto& [id, on] : checks)
        if (CButton* box = Box(*this, id))
            box->SetCheck(on ? 1 : 0);
    // A hot spot marks an item among its siblings: the file's item has none.
    const std::pair<UINT, bool> allowed[] = {
        {kCaptionId, SItemProperties::CanChangeCaption(m_item)},
        {kTodoId, m_item.CanChangeProperty(EP_TODO_LEVEL)},
        {kCheckMarkId, m_item.CanChangeProperty(EP_CHECK_MARK)},
        {kHotSpotId, parent && m_item.CanChangeProperty(EP_HOT_SPOT)},
        {kReadOnlyId, m_item.CanChangeProperty(EP_READ_ONLY)},
        {kLockedId, m_item.CanChangeProperty(EP_LOCKED_FOR_DELETE)}};
    for (const auto& [id, on] : allowed)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
    return TRUE;
}

void CItemPropertiesDlg::OnOK()
{
    m_props.caption = GetDlgItemText(kCaptionId);
    m_props.todoLevel = m_todo.GetCurSel() < 0 ? m_props.todoLevel : m_todo.GetCurSel();
    auto checked = [this](UINT id) {
        const CButton* box = Box(*this, id);
        return box && box->GetCheck() == 1;
    };
    m_props.checkMark = checked(kCheckMarkId);
    m_props.hotSpot = checked(kHotSpotId);
    m_props.readOnly = checked(kReadOnlyId);
    m_props.lockedForDelete = checked(kLockedId);
    EndDialog(IDOK);
}

}  // namespace quillbox
