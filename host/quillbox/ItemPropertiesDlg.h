// An item's properties (Edit > Properties..., and what the item windows hand
// on as 40360): its kind, place and times as the item gives them, and the
// caption, to-do level, check mark, hot spot, own read-only flag and lock
// against deletion to change. A property the item may not change shows
// disabled. User-interface thread only.
//
// A field of a form or database shows its own: where its label stands and,
// for a combo field, its list of values (the values editor), besides the
// item's (Edit > Properties... on a field, and what the grid asks for its
// column's field).
#pragma once

#include "corestore/kinds/DBField.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <string>
#include <vector>

class CElement;

namespace quillbox {

struct SItemProperties {
    std::string caption;
    int todoLevel = 0;   // 0 (none) to 3
    bool checkMark = false;
    bool hotSpot = false;
    bool readOnly = false;   // the item's own flag, not one it inherits
    bool lockedForDelete = false;

    static SItemProperties Of(const CElement& item);
    // As the Selector's caption editor: not in a read-only place.
    static bool CanChangeCaption(const CElement& item);
    bool operator==(const SItemProperties&) const = default;
};

class CItemPropertiesDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4470;
    static constexpr UINT kCaptionId = 4471;
    static constexpr UINT kFactsId = 4472;
    static constexpr UINT kTodoId = 4473;
    static constexpr UINT kCheckMarkId = 4474;
    static constexpr UINT kHotSpotId = 4475;
    static constexpr UINT kReadOnlyId = 4476;
    static constexpr UINT kLockedId = 4477;

    explicit CItemPropertiesDlg(const CElement& item, CWnd* parent = nullptr);

    // After OK: what the user left in the dialog.
    const SItemProperties& GetProperties() const { return m_props; }

protected:
    CItemPropertiesDlg(UINT templateId, const CElement& item, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CElement& m_item;
    SItemProperties m_props;
    CComboBox m_todo;
};

struct SFieldProperties {
    FieldLabelPos labelPos = flpNone;
    // A combo field's values, the default's index (-1: none) and, for each
    // value, its index before the change (-1 for a new one).
    std::vector<std::string> values;
    int defaultIndex = -1;
    std::vector<int> origins;
    bool valuesChanged = false;

    static SFieldProperties Of(const CDBField& field);
    // What differs goes into the field: a combo field's values into its
    // default and every record's value, each keeping the entry it chose
    // (renamed or moved) and one whose entry went left empty; the form's
    // windows show the values again.
    static void Apply(CDBField& field, const SFieldProperties& props);
};

class CFieldPropertiesDlg : public CItemPropertiesDlg {
public:
    static constexpr UINT kTemplateId = 4480;
    static constexpr UINT kLabelPosId = 4481;
    static constexpr UINT kValuesShownId = 4482;
    static constexpr UINT kEditValuesId = 4483;

    explicit CFieldPropertiesDlg(const CDBField& field, CWnd* parent = nullptr);

    const SFieldProperties& GetFieldProperties() const { return m_field; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void OnEditValues();
    void ShowValues();

    const CDBField& m_dbField;
    SFieldProperties m_field;
    CComboBox m_labelPos;
};

}  // namespace quillbox
