/*
 * Shows an item's properties in a modal dialog and keeps what the user chose in plain structs.
 * Of() copies the item's state into a struct, OnInitDialog puts that into the controls, and OnOK
 * reads the controls back; the dialogs themselves hold the item as const and do not write to it.
 * The field dialog builds on the item dialog, adding rows to the same template and running the
 * base's OnInitDialog and OnOK around its own steps. A field's label position and values reach the
 * field only through SFieldProperties::Apply.
 */
#include "host/quillbox/ItemPropertiesDlg.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/Element.h"
#include "host/common/LocalTime.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "widgetkit/EditComboValuesDlg.h"
#include "widgetkit/WidgetKitModule.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The item's rows; a field's rows below them (extra dialog units high).
void RegisterTemplate(UINT templateId, int extra, const std::function<void(DialogTemplate&)>& more)
{
    using D = CItemPropertiesDlg;
    // The plain dialog is 178 units high; a field's 44 extra make it 222, which moves the buttons
    // from 158 down to 202 and leaves room for the added rows.
    const int height = 178 + extra;
    widgetkit::RegisterModalTemplateOnce(templateId, 240, height, "Properties", [&](DialogTemplate& dialog) {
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
        // The four boxes start at 90, 104, 118 and 132, so the last ends at 142 and added rows
        // must begin below that.
        int y = 90;
        for (const auto& [id, label] : boxes) {
            dialog.items.emplace_back("Button", label, id, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, y, 150, 10);
            y += 14;
        }
        // Added rows come before the buttons in the item list, so they also come before OK and
        // Cancel in the tab order.
        if (more)
            more(dialog);
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 126, height - 20, 50,
                                  14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, height - 20, 50, 14);
    });
}

void RegisterFieldTemplate()
{
    using F = CFieldPropertiesDlg;
    RegisterTemplate(F::kTemplateId, 44, [](DialogTemplate& dialog) {
        dialog.items.emplace_back("Static", "La&bel:", 0xFFFF, kChild, 6, 150, 50, 8);
        dialog.items.emplace_back("ComboBox", "", F::kLabelPosId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                  60, 148, 80, 60);
        dialog.items.emplace_back("Static", "Values:", 0xFFFF, kChild, 6, 168, 50, 8);
        dialog.items.emplace_back("Static", "", F::kValuesShownId, kChild, 60, 168, 112, 8);
        dialog.items.emplace_back("Button", "Edit &Values...", F::kEditValuesId, kChild | WS_TABSTOP, 176, 165, 58, 14);
    });
}

// The order matters: an entry's index is cast to and from FieldLabelPos.
constexpr const char* kLabelPositions[] = {"None", "Above", "Left"};

// A time that is not valid gives no line at all, so the facts text closes up instead of showing an
// empty label.
std::string TimeLine(const char* label, const COleDateTime& when)
{
    return when.GetStatus() == COleDateTime::valid ? std::string(label) + qbxhost::LocalTimeText(when) + "\n"
                                                   : std::string();
}

// Null when the dialog has no such control or it is not a button; callers check for that.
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
    // True only when the item itself is what GetReadOnly returns. If another element is returned
    // the box stays clear, though CanChangeCaption still refuses the change.
    props.readOnly = item.GetReadOnly() == &item;
    props.lockedForDelete = item.IsLockedForDelete();
    return props;
}

bool SItemProperties::CanChangeCaption(const CElement& item)
{
    // An item without a document is judged by its own read-only state alone.
    const CQBX* qbx = item.GetQBX();
    return !item.GetReadOnly() && !(qbx && qbx->IsReadOnlyMode());
}

CItemPropertiesDlg::CItemPropertiesDlg(const CElement& item, CWnd* parent)
    : CDialog(kTemplateId, parent), m_item(item), m_props(SItemProperties::Of(item))
{
    RegisterTemplate(kTemplateId, 0, nullptr);
}

// For derived dialogs, which register the template for their own id in their constructor; nothing
// is registered here.
CItemPropertiesDlg::CItemPropertiesDlg(UINT templateId, const CElement& item, CWnd* parent)
    : CDialog(templateId, parent), m_item(item), m_props(SItemProperties::Of(item))
{
}

BOOL CItemPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SubclassDlgItem(kTodoId, &m_todo);
    // The entries stand in level order, so the list index is the level itself and needs no mapping
    // here or in OnOK.
    for (const char* level : {"None", "1", "2", "3"})
        m_todo.AddString(level);
    m_todo.SetCurSel(m_props.todoLevel);
    SetDlgItemText(kCaptionId, m_props.caption);
    // Null when the parent is no CElement; then the "In:" line is left out and the hot spot box is
    // disabled.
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
    // A disabled control still shows its value, and OnOK reads it back like the others, so what
    // may not be changed comes out as it went in.
    for (const auto& [id, on] : allowed)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
    return TRUE;
}

void CItemPropertiesDlg::OnOK()
{
    m_props.caption = GetDlgItemText(kCaptionId);
    // With nothing selected GetCurSel is negative, and the level read from the item stays.
    m_props.todoLevel = m_todo.GetCurSel() < 0 ? m_props.todoLevel : m_todo.GetCurSel();
    auto checked = [this](UINT id) {
        const CButton* box = Box(*this, id);
        return box && box->GetCheck() == 1;
    };
    m_props.checkMark = checked(kCheckMarkId);
    m_props.hotSpot = checked(kHotSpotId);
    m_props.readOnly = checked(kReadOnlyId);
    m_props.lockedForDelete = checked(kLockedId);
    // Comes last, after every control has been read into m_props.
    EndDialog(IDOK);
}

// ---- A field -------------------------------------------------------------------------------

namespace {

// Only a field of this node type has its values shown, offered for editing and written back.
constexpr NODETYPE kComboField = static_cast<NODETYPE>(19);

}  // namespace

SFieldProperties SFieldProperties::Of(const CDBField& field)
{
    SFieldProperties props;
    props.labelPos = field.GetLabelPos();
    const CDBValue& defaults = field.GetDefaultDBValue();
    defaults.GetComboList(props.values);
    props.defaultIndex = defaults.GetComboDefaultValue();
    // An index past the list counts as no default: with three values, 3 becomes -1.
    if (props.defaultIndex >= static_cast<int>(props.values.size()))
        props.defaultIndex = -1;
    // At the start each value is its own origin, so three values give 0, 1, 2. Later edits carry
    // these numbers along, which lets Apply tell a moved or renamed entry from a new one.
    for (std::size_t i = 0; i < props.values.size(); ++i)
        props.origins.push_back(static_cast<int>(i));
    return props;
}

void SFieldProperties::Apply(CDBField& field, const SFieldProperties& props)
{
    auto* form = dynamic_cast<CFormBase*>(field.GetParent());
    const CQBX* qbx = field.GetQBX();
    // Checked again here, independently of the controls the dialog disabled.
    if (field.GetReadOnly() || (qbx && qbx->IsReadOnlyMode()))
        return;
    if (props.labelPos != field.GetLabelPos())
        field.SetLabelPos(props.labelPos);
    // Without an accepted edit of the values the lists are left alone, even if the label position
    // has just been changed.
    if (!props.valuesChanged || field.GetNodeType() != kComboField)
        return;
    // What a window shows was typed into the record before the lists change.
    if (form)
        form->View2Data();
    // There must be one origin for each value; any that lack one get -1, the mark of an entry with
    // no earlier place.
    std::vector<std::int32_t> origins(props.origins.begin(), props.origins.end());
    origins.resize(props.values.size(), -1);
    field.ChangeAllComboValue(props.values, origins, props.defaultIndex, false);
    field.SetDirty(true, true, true);
    // Only after the change, so that the form's window shows the record with the new lists.
    if (form)
        form->Data2View();
}

CFieldPropertiesDlg::CFieldPropertiesDlg(const CDBField& field, CWnd* parent)
    : CItemPropertiesDlg(kTemplateId, field, parent), m_dbField(field), m_field(SFieldProperties::Of(field))
{
    RegisterFieldTemplate();
}

BOOL CFieldPropertiesDlg::OnInitDialog()
{
    // The base goes first: it fills the shared rows, and the field's rows are set up after it.
    CItemPropertiesDlg::OnInitDialog();
    SubclassDlgItem(kLabelPosId, &m_labelPos);
    for (const char* position : kLabelPositions)
        m_labelPos.AddString(position);
    // A position of 3 or more has no entry in the list, so the first one is selected instead.
    m_labelPos.SetCurSel(static_cast<int>(m_field.labelPos) < 3 ? static_cast<int>(m_field.labelPos) : 0);
    const CQBX* qbx = m_dbField.GetQBX();
    const bool writable = !m_dbField.GetReadOnly() && !(qbx && qbx->IsReadOnlyMode());
    const bool combo = m_dbField.GetNodeType() == kComboField;
    if (CWnd* control = GetDlgItem(kLabelPosId))
        control->EnableWindow(writable ? TRUE : FALSE);
    // The values need both a writable field and the combo type, while the label position needs
    // only the first.
    if (CWnd* button = GetDlgItem(kEditValuesId))
        button->EnableWindow(writable && combo ? TRUE : FALSE);
    ShowValues();
    return TRUE;
}

// Builds one line from the values with a star after the default: Red and Green with default index
// 1 give "Red, Green *". An index of -1 matches no entry, so no star appears. A field of another
// type shows "-".
void CFieldPropertiesDlg::ShowValues()
{
    std::string shown;
    for (std::size_t i = 0; i < m_field.values.size(); ++i) {
        if (i)
            shown += ", ";
        shown += m_field.values[i];
        if (static_cast<int>(i) == m_field.defaultIndex)
            shown += " *";
    }
    SetDlgItemText(kValuesShownId, m_dbField.GetNodeType() == kComboField ? shown : std::string("-"));
}

BOOL CFieldPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kEditValuesId && HIWORD(wParam) == BN_CLICKED) {
        OnEditValues();
        return TRUE;
    }
    // Everything but the values button, OK and Cancel included, is left to the base.
    return CItemPropertiesDlg::OnCommand(wParam, lParam);
}

void CFieldPropertiesDlg::OnEditValues()
{
    // The editor works on a copy, so cancelling it leaves m_field.values untouched.
    std::vector<std::string> values = m_field.values;
    CEditComboValuesDlg dialog(GetDlgItemText(kCaptionId), values, m_field.defaultIndex, false, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Each entry's place before this dialog opened, through every edit.
    std::vector<int> origins;
    // The editor's origins count from the list it was given, and are translated through
    // m_field.origins to the field's own list. Say A, B, C start as 0, 1, 2 and a first edit
    // removes A, leaving 1, 2. If a second edit swaps the two, it reports 1, 0, which becomes 2,
    // 1. A new entry stays -1. The old origins are needed for this, so they are replaced only
    // afterwards.
    for (const int from : dialog.GetOrigins())
        origins.push_back(from >= 0 && from < static_cast<int>(m_field.origins.size())
                              ? m_field.origins[static_cast<std::size_t>(from)]
                              : -1);
    m_field.values = std::move(values);
    m_field.origins = std::move(origins);
    m_field.defaultIndex = dialog.GetDefaultIndex();
    // Stays set once an edit is accepted; Apply rewrites the lists only when it is.
    m_field.valuesChanged = true;
    // The values editor can change the caption too, but it is taken over only where the caption
    // may be edited here.
    if (const CWnd* caption = GetDlgItem(kCaptionId); caption && caption->IsWindowEnabled())
        SetDlgItemText(kCaptionId, dialog.GetCaption());
    ShowValues();
}

void CFieldPropertiesDlg::OnOK()
{
    // Read before the base's OnOK, which ends the dialog. With no valid selection the earlier
    // position is kept.
    if (const int position = m_labelPos.GetCurSel(); position >= 0 && position < 3)
        m_field.labelPos = static_cast<FieldLabelPos>(position);
    CItemPropertiesDlg::OnOK();
}

}  // namespace quillbox
