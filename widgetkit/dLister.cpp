#include "widgetkit/dLister.h"

#include "platform/logbook/logbook.h"
#include "plaintools/StringUtils.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

CdLister::CdLister(const std::string& caption, const std::string& message, const char* lines)
    : CFixPosDialog(kTemplateId), m_strMessage(message), m_strCaption(caption), m_pLines(lines)
{
    QBX_ASSERT(lines != nullptr);
}

void CdLister::DoDataExchange(CDataExchange* exchange)
{
    CFixPosDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kListId, m_list);
    DDX_Text(exchange, kMessageId, m_strMessage);
    DDX_LBIndex(exchange, kListId, m_nSelection);
    DDX_Check(exchange, kCheckId, m_nCheck);
}

BOOL CdLister::OnInitDialog()
{
    QBX_ASSERT(m_pLines != nullptr);
    CFixPosDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    m_list.ResetContent();
    m_nLines = 0;
    // Lines end at a carriage return; a last one at the text's end adds no
    // empty line.
    const char* cursor = m_pLines ? m_pLines : "";
    std::string line;
    while (*cursor) {
        GetStrUpTo(cursor, '\r', line);
        m_list.AddString(line.c_str());
        ++m_nLines;
        if (!*cursor)
            break;
        ++cursor;
    }
    m_list.SetCurSel(0);
    m_list.SetFocus();
    if (m_bShowCheck) {
        if (CWnd* check = GetDlgItem(kCheckId))
            check->ShowWindow(SW_SHOW);
    }
    return FALSE;
}

BOOL CdLister::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kListId) {
        if (code == LBN_DBLCLK)
            OnDblClkItem();
        return TRUE;
    }
    if (id == ID_HELP && code == BN_CLICKED) {
        OnHelp();
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

void CdLister::OnDblClkItem()
{
    m_nSelection = m_list.GetCurSel();
    OnOK();
}

namespace widgetkit {

void RegisterListerTemplate(HMODULE module)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    DialogTemplate dialog = ModalTemplate(151, 135, "[ caption ]", "MS Shell Dlg");
    dialog.items.emplace_back("Static", "[ Message ]", CdLister::kMessageId, child | SS_CENTER, 4, 4, 144, 16);
    dialog.items.emplace_back("ListBox", "", CdLister::kListId,
                              child | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 24,
                              136, 75);
    // Shown only when the caller asks.
    dialog.items.emplace_back("Button", "[text (invisible)]", CdLister::kCheckId,
                              WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 100, 123, 10);
    AddOkCancelHelp(dialog, "&OK", 7, 115, 43, 14, 4);
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CdLister::kTemplateId), dialog);
}

}  // namespace widgetkit
