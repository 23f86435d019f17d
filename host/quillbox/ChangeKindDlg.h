// Edit > Change Kind...: the kinds every selected item can be made into
// (the items stay as they were; each new item comes after its source), one
// chosen in a dialog. The checks and the making are those of qbx convert.
// User-interface thread only.
#pragma once

#include "host/common/KindChange.h"
#include "platform/ui/window.h"

#include <string>
#include <vector>

class CElement;

namespace quillbox {

constexpr UINT ID_ITEM_CHANGE_KIND = 44161;

// What the desktop shows for the kind ("Topic", "Data File").
std::string KindLabel(const qbxhost::SKindName& kind);

// The kinds offered for the items: those each can be made into under its
// parent, but for a kind one of them has already; none for the data file's
// own item.
std::vector<qbxhost::SKindName> OfferedKinds(const std::vector<CElement*>& items);

// The items changed into the kind, each after its source; the new items,
// and why any one could not be made (the others stand).
struct SKindChanges {
    std::vector<CNode*> made;
    std::vector<std::string> errors;
    bool bPartial = false;
};
SKindChanges ChangeKinds(const std::vector<CElement*>& items, const qbxhost::SKindName& kind);

class CChangeKindDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4490;
    static constexpr UINT kKindsId = 4491;
    static constexpr UINT kWhatId = 4492;

    CChangeKindDlg(std::string what, std::vector<qbxhost::SKindName> kinds, CWnd* parent = nullptr);

    // The kinds listed, in order.
    const std::vector<qbxhost::SKindName>& GetKinds() const { return m_kinds; }
    // After OK: the kind chosen.
    const qbxhost::SKindName& GetChosen() const { return m_kinds[static_cast<std::size_t>(m_nChosen)]; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_sWhat;
    std::vector<qbxhost::SKindName> m_kinds;
    int m_nChosen = 0;
    CComboBox m_list;
};

}  // namespace quillbox
