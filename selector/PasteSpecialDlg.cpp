/*
 * Works out which ways of pasting the clipboard allows and lets the user pick one.
 * GetPasteSpecialEntries filters a fixed table by what is available; the dialog lists the result
 * in the same order, so a line's index is also its entry's index. ShowResult follows the
 * selection, and OnOK records the index that GetChosen reads, so GetChosen is for use after OK.
 */
#include "selector/PasteSpecialDlg.h"

#include "corestore/managers/ClipboardManager.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void RegisterTemplate()
{
    using D = CPasteSpecialDlg;
    widgetkit::RegisterModalTemplateOnce(D::kTemplateId, 260, 130, "Paste Special", [](DialogTemplate& dialog) {
        dialog.items.emplace_back("Static", "&As:", 0xFFFF, kChild, 6, 6, 60, 8);
        // LBS_NOTIFY makes the list send the LBN_SELCHANGE that OnCommand waits for. LBS_SORT must
        // stay out, as it would break the match between lines and entries.
        dialog.items.emplace_back("ListBox", "", D::kListId, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                                  6, 16, 190, 70);
        dialog.items.emplace_back("Static", "", D::kResultId, kChild, 6, 92, 248, 30);
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 204, 16, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 204, 34, 50, 14);
    });
}

}  // namespace

std::vector<SPasteSpecialEntry> GetPasteSpecialEntries(const CClipboardManager& clipboard,
                                                       const std::function<bool(UINT)>& available)
{
    using M = CClipboardManager;
    const UINT contents = clipboard.GetFormat(M::CF_QBX_FILE_CONTENTS);
    const std::vector<SPasteSpecialEntry> table = {
        {clipboard.GetFormat(M::CF_QBX_ELEMENT), "Quillbox Element", "a new Element (Equivalent to duplication)",
         false},
        {clipboard.GetFormat(M::CF_QBX_RTF), "RTF Text", "text in Rich Text Format, preserving all formatting", false},
        {CF_TEXT, "Plain Text", "a new Note, no formatting available", false},
        {clipboard.GetFormat(M::CF_QBX_HTML), "HTML Text", "text in HTML format, preserving all formatting", false},
        {CF_HDROP, "File Manager", "a new File Link(s) or File Manager(s) in Selector, data will not be pasted", false},
        {contents, "File(s)", "one or more Attachments in Selector", false},
        {CF_HDROP, "File(s)",
         "a new Attachment(s) or File Manager(s) in Selector, Files will be pasted as Attachments", true},
        // The standard entry the desktop offers besides the program's own.
        {CF_DIB, "Device Independent Bitmap", "a new Picture", false},
    };
    // With a file list but no contents, CF_HDROP yields two entries, File Manager and File(s);
    // with contents as well, its File(s) row is dropped and the contents row takes that place.
    const bool hasContents = available(contents);
    std::vector<SPasteSpecialEntry> entries;
    for (const SPasteSpecialEntry& entry : table) {
        // The file list as attachments only stands in for missing contents.
        if (entry.asAttachments && hasContents)
            continue;
        // A format number of 0 counts as no format, so such a row is left out without asking for
        // it.
        if (entry.format != 0 && available(entry.format))
            entries.push_back(entry);
    }
    return entries;
}

CPasteSpecialDlg::CPasteSpecialDlg(std::vector<SPasteSpecialEntry> entries, CWnd* parent)
    : CDialog(kTemplateId, parent), m_entries(std::move(entries))
{
    // Done in the constructor so that the template is known before the dialog is shown.
    RegisterTemplate();
}

std::string CPasteSpecialDlg::ResultText(const SPasteSpecialEntry& entry)
{
    return "Pastes the contents of the clipboard as " + entry.result + ".";
}

BOOL CPasteSpecialDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SubclassDlgItem(kListId, &m_list);
    for (const SPasteSpecialEntry& entry : m_entries)
        m_list.AddString(entry.name.c_str());
    m_list.SetCurSel(m_entries.empty() ? -1 : 0);
    // SetCurSel sends no LBN_SELCHANGE, so the result line and the OK button get their first state
    // here.
    ShowResult();
    return TRUE;
}

BOOL CPasteSpecialDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
        ShowResult();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPasteSpecialDlg::ShowResult()
{
    const int chosen = m_list.GetCurSel();
    // GetCurSel is -1 with nothing selected; the result line is then emptied and OK disabled.
    const bool valid = chosen >= 0 && chosen < static_cast<int>(m_entries.size());
    SetDlgItemText(kResultId, valid ? ResultText(m_entries[static_cast<std::size_t>(chosen)]) : std::string());
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(valid ? TRUE : FALSE);
}

void CPasteSpecialDlg::OnOK()
{
    const int chosen = m_list.GetCurSel();
    // Returning without EndDialog keeps the dialog open when no line is selected.
    if (chosen < 0 || chosen >= static_cast<int>(m_entries.size()))
        return;
    m_nChosen = chosen;
    EndDialog(IDOK);
}
