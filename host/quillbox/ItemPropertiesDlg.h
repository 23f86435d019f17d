// An item's properties (Edit > Properties..., and what the item windows hand
// on as 40360): its kind, place and times as the item gives them, and the
// caption, to-do level, check mark, hot spot, own read-only flag and lock
// against deletion to change. A property the item may not change shows
// disabled. User-interface thread only.
#pragma once

#include "platform/ui/window.h"

#include <string>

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
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CElement& m_item;
    SItemProperties m_props;
    CComboBox m_todo;
};

}  // namespace quillbox
