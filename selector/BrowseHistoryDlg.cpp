/*
 * Shows a list of captions and gives back the index of the one the user picks, optionally narrowed
 * to changed items and sorted without regard to case. FillList puts the indices of the visible
 * captions into m_shown, in row order, and OnOK uses it to turn the selected row back into an
 * index. m_changed and m_icons run parallel to m_captions and may be shorter. The captions have to
 * be set before OnInitDialog, which does the first fill.
 */
#include "selector/BrowseHistoryDlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtpeer.h"
#include "selector/SelectorIconStrip.h"

#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include <algorithm>
#include <cctype>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate HistoryTemplate()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 220;
    dialog.cy = 170;
    dialog.caption = "Browse History";
    dialog.fontFace = "MS Shell Dlg";
    // LBS_NOTIFY makes the list report the double click that OnCommand handles. LBS_SORT must stay
    // out: a list that sorted itself would no longer match the rows of m_shown.
    dialog.items.emplace_back("ListBox", "", CBrowseHistoryDlg::kListId,
                              kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 6, 150, 126);
    dialog.items.emplace_back("Button", "&Display changed items only", CBrowseHistoryDlg::kChangedOnlyId,
                              kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 136, 150, 10);
    dialog.items.emplace_back("Button", "&Sort alphabeticly", CBrowseHistoryDlg::kSortId,
                              kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 150, 150, 10);
    dialog.items.emplace_back("Button", "&Go To", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 6, 50, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 164, 24, 50, 14);
    dialog.items.emplace_back("Button", "&Help", CBrowseHistoryDlg::kHelpId, kChild | WS_TABSTOP, 164, 42, 50, 14);
    return dialog;
}

void RegisterTemplate()
{
    // The static's initializer runs once, at the first dialog constructed, so later dialogs do not
    // register the template again.
    static const bool registered = [] {
        HMODULE module = RegisterModule("selector-history");
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CBrowseHistoryDlg::kTemplateId), HistoryTemplate());
        return true;
    }();
    (void)registered;
}

bool CaselessLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because tolower is undefined for negative values other than EOF, which
        // bytes from 0x80 up become where char is signed.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The strip's cell of the icon number, its colour key transparent; a null
// icon for a number outside the strip.
QIcon StripIcon(int nIcon)
{
    using namespace selectoricons;
    // Icon numbers start at 1; 0 stands for no icon.
    if (nIcon < 1 || nIcon > kCells)
        return {};
    static const std::vector<COLORREF> strip = MakeIconStrip();
    QImage image(kCellSize, kCellSize, QImage::Format_ARGB32);
    for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
            // The strip is one picture stored row by row, kCells cells wide. With cells of 16
            // pixels, icon 3 would start at column 32 of each row.
            const COLORREF c = strip[static_cast<std::size_t>(y * kCells * kCellSize + (nIcon - 1) * kCellSize + x)];
            image.setPixel(x, y, c == kTransparent ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

CBrowseHistoryDlg::CBrowseHistoryDlg(CWnd* pParent) : CFixPosDialog(kTemplateId, pParent)
{
    RegisterTemplate();
}

BOOL CBrowseHistoryDlg::OnInitDialog()
{
    CFixPosDialog::OnInitDialog();
    FillList();
    return TRUE;
}

void CBrowseHistoryDlg::DoDataExchange(CDataExchange* pDX)
{
    CFixPosDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kChangedOnlyId, m_nChangedOnly);
    DDX_Check(pDX, kSortId, m_nSort);
}

void CBrowseHistoryDlg::FillList()
{
    m_shown.clear();
    // An item beyond the end of m_changed counts as unchanged: with five captions and three flags,
    // items 3 and 4 disappear when only changed ones are shown.
    for (std::size_t n = 0; n < m_captions.size(); ++n)
        if (!m_nChangedOnly || (n < m_changed.size() && m_changed[n]))
            m_shown.push_back(static_cast<int>(n));
    // Only the indices move, so captions, flags and icons stay aligned. Captions that differ just
    // in case keep their original order.
    if (m_nSort)
        std::stable_sort(m_shown.begin(), m_shown.end(), [this](int a, int b) {
            return CaselessLess(m_captions[static_cast<std::size_t>(a)], m_captions[static_cast<std::size_t>(b)]);
        });
    auto* pList = dynamic_cast<CListBox*>(GetDlgItem(kListId));
    if (!pList)
        return;
    pList->ResetContent();
    for (int n : m_shown)
        pList->AddString(m_captions[static_cast<std::size_t>(n)].c_str());
    // On screen each line shows its item's icon.
    if (auto* pWidget = qobject_cast<QListWidget*>(uiqt::GetWidget(*pList))) {
        for (int i = 0; i < pWidget->count() && i < static_cast<int>(m_shown.size()); ++i) {
            const std::size_t n = static_cast<std::size_t>(m_shown[static_cast<std::size_t>(i)]);
            // An item without an entry in m_icons gets number 0, and so a null icon.
            pWidget->item(i)->setIcon(StripIcon(n < m_icons.size() ? m_icons[n] : 0));
        }
    }
}

void CBrowseHistoryDlg::OnOK()
{
    auto* pList = dynamic_cast<CListBox*>(GetDlgItem(kListId));
    const int sel = pList ? pList->GetCurSel() : -1;
    // Without a valid selection the dialog stays open and m_nChosen keeps its value.
    if (sel < 0 || sel >= static_cast<int>(m_shown.size()))
        return;
    // With m_shown {4, 2, 7}, row 1 gives item 2.
    m_nChosen = m_shown[static_cast<std::size_t>(sel)];
    EndDialog(IDOK);
}

BOOL CBrowseHistoryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if ((id == kChangedOnlyId || id == kSortId) && HIWORD(wParam) == BN_CLICKED) {
        // Has to come before FillList, which reads the check boxes from the members and not from
        // the controls.
        UpdateData(TRUE);
        FillList();
        return TRUE;
    }
    if (id == kListId && HIWORD(wParam) == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}
