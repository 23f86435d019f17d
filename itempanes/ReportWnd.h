// CReportWnd: the window of a report item. The top row holds the marker box
// and the destination list; four address rows (To, Cc, Bcc, Subject) exist
// from the first time the destination is e-mail and are hidden, never
// destroyed, when it changes away; the report's rich text fills the rest in
// an editor of the window's own. Producing the report is the host's work.
// User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/QBTer.h"
#include "itempanes/RichEditWndEx.h"
#include "platform/ui/window.h"

#include <memory>

class CAddressEdit;
class CAddressLabelButton;
class CReportNode;

class CReportWnd : public CElementWnd, public IAttachmentContainer, public CQBTerCallbacks {
public:
    static constexpr UINT ID_MARKER = 5183, ID_MARKER_LABEL = 5180;
    static constexpr UINT ID_DESTINATION = 5182, ID_DESTINATION_LABEL = 5185;
    static constexpr UINT ID_TEXT = 5184, ID_TEXT_LABEL = 5186;
    static constexpr UINT ID_TO = 446, ID_TO_LABEL = 447;
    static constexpr UINT ID_CC = 262, ID_CC_LABEL = 263;
    static constexpr UINT ID_BCC = 248, ID_BCC_LABEL = 249;
    static constexpr UINT ID_SUBJECT = 422, ID_SUBJECT_LABEL = 423;
    // The destination list's e-mail entry (destination 4).
    static constexpr int kEmailIndex = 3;

    CReportWnd();
    ~CReportWnd() override;

    CReportNode* GetReportNode() const;
    CQBTer& GetEditor() { return m_Editor; }
    CRichEditWndEx& GetMarkerBox() { return m_Marker; }
    CComboBox& GetDestinationList() { return m_Destination; }
    // Null until the address rows were first needed.
    bool HasAddressRows() const { return m_pAddresses != nullptr; }
    CRichEditWnd* GetAddressBox(UINT id) const;

    // CElementWnd
    bool IsEditable() const override { return true; }
    bool EnterEditMode(DWORD flags) override;
    void LoadContent() override;
    void SaveContent() override;
    // Finds in the report's text: a hit enters edit mode, and a text
    // changed by a replace is stored into the item.
    bool Find(CSearchFind& request) override;
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    bool SafeSetFocus() override;

    // IAttachmentContainer
    std::string GetAttachmentFolderPath() override;
    // CQBTerCallbacks: pasted plain text takes the options' text font.
    bool GetDefaultTextFont(LOGFONT* font) override;

    // Places the rows in the client area.
    void RecalcLayout() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct CAddressBlock;
    void CreateAddressRows();
    bool IsEmailShown() const { return m_Destination.GetSafeHwnd() && m_Destination.GetCurSel() == kEmailIndex; }
    bool MarkerHasFocus() const;
    bool RunEditCommand(UINT id);
    void UpdateEditCommand(CCmdUI* cmdUI);
    void SetBackgroundColour();

    CRichEditWndEx m_Marker;
    CStatic m_MarkerLabel;
    CComboBox m_Destination;
    CStatic m_DestinationLabel;
    CQBTer m_Editor;
    CStatic m_TextLabel;
    std::unique_ptr<CAddressBlock> m_pAddresses;
    int m_nRowHeight = 0, m_nGapX = 0, m_nGapY = 0, m_nMarkerMinWidth = 0, m_nMarkerLabelWidth = 0,
        m_nDestinationWidth = 0, m_nDestinationLabelWidth = 0, m_nTextLabelWidth = 0, m_nAddressLabelWidth = 0;
};
