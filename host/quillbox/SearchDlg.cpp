/*
 * Searches a document's items, lists the hits, draws hits and misses on a map and keeps named
 * searches as folders. The controls are the source of the options: Search reads them through
 * ReadOptions, and UseSavedSearch first writes a stored search into them with ShowOptions, then
 * calls Search. Search fills m_hits and m_result, which GoToHit and ShowAsFilter work from until
 * the next search. Saved searches have no list of their own; they are the document's visible
 * folders that pass the test in SavedPositions, worked out anew for each use.
 */
#include "host/quillbox/SearchDlg.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/search/SearchKey.h"
#include "corestore/tree/Element.h"
#include "host/common/MailHost.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <QCursor>
#include <QGuiApplication>

#include <mutex>
#include <utility>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// Where the map lies, in dialog units.
constexpr RECT kMapArea{6, 58, 314, 98};

void RegisterTemplate()
{
    // The flag makes the template register once per process, however many dialogs are constructed.
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CSearchDlg;
        DialogTemplate dialog = widgetkit::ModalTemplate(320, 232, "Find Items", "MS Shell Dlg");
        auto& items = dialog.items;
        items.emplace_back("Static", "&Find:", 0xFFFF, kChild, 6, 8, 30, 8);
        items.emplace_back("Edit", "", D::kQueryId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 40, 6, 214, 13);
        items.emplace_back("Button", "&Search", D::kSearchId, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 260, 6, 54, 14);
        items.emplace_back("Button", "One &phrase", D::kPhraseId, kCheck, 40, 24, 70, 10);
        items.emplace_back("Button", "Match &case", D::kCaseId, kCheck, 115, 24, 70, 10);
        items.emplace_back("Button", "&Whole words", D::kWordsId, kCheck, 190, 24, 70, 10);
        items.emplace_back("Static", "Sa&ved:", 0xFFFF, kChild, 6, 42, 30, 8);
        items.emplace_back("ComboBox", "", D::kSavedId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 40, 40, 90,
                           80);
        items.emplace_back("Static", "&Name:", 0xFFFF, kChild, 136, 42, 24, 8);
        items.emplace_back("Edit", "", D::kNameId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 162, 40, 80, 13);
        items.emplace_back("Button", "Sa&ve", D::kSaveId, kChild | WS_TABSTOP, 246, 40, 32, 14);
        items.emplace_back("Button", "&Delete", D::kDeleteId, kChild | WS_TABSTOP, 282, 40, 32, 14);
        items.emplace_back("Static", "", D::kCountId, kChild, 6, 102, 200, 8);
        // Neither this list nor the combo box above has a sort style, so rows stay in the order
        // added and a row number can serve as an index into m_hits or SavedPositions. LBS_NOTIFY
        // is what makes the list send LBN_DBLCLK.
        items.emplace_back("ListBox", "", D::kResultsId, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6,
                           112, 308, 96);
        // Starts disabled as there are no hits yet; Search turns it on.
        items.emplace_back("Button", "Show as F&ilter", D::kFilterId, kChild | WS_TABSTOP | WS_DISABLED, 130, 212, 64,
                           14);
        items.emplace_back("Button", "&Go To", D::kGoToId, kChild | WS_TABSTOP, 200, 212, 54, 14);
        items.emplace_back("Button", "Close", IDCANCEL, kChild | WS_TABSTOP, 260, 212, 54, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(D::kTemplateId), dialog);
    });
}

bool IsChecked(const CWnd& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    return button && button->GetCheck() == BST_CHECKED;
}

void SetChecked(CWnd& dialog, UINT id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// The hit and miss cells the map draws from, side by side.
HBITMAP MakeMatchBitmap()
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP match = CreateCompatibleBitmap(dc, 20, 10);
    HGDIOBJ old = SelectObject(dc, match);
    FillSolidRect(dc, RECT{0, 0, 10, 10}, RGB(210, 40, 40));
    FillSolidRect(dc, RECT{10, 0, 20, 10}, RGB(205, 205, 205));
    // A bitmap must not stay selected in a deleted DC, so the old one goes back first. The caller
    // owns the returned bitmap; CSearchDlg frees it in its destructor.
    SelectObject(dc, old);
    DeleteDC(dc);
    return match;
}

// What the search reported, item by item in its order.
struct SReports {
    std::vector<std::pair<int, bool>> reports;
    // A static callback has no this, so the object to fill comes in as context. Reports marked as
    // revisits are dropped and do not reach the map.
    static void Take(void* context, int number, bool matched, bool revisit)
    {
        if (!revisit)
            static_cast<SReports*>(context)->reports.emplace_back(number, matched);
    }
};

}  // namespace

// The document and the root must outlive the dialog. makeCurrent and saveFolders are later called
// without a test, so neither may be empty.
CSearchDlg::CSearchDlg(CQBX& document, CElement& root, std::function<bool(const CQBXID&)> makeCurrent,
                       std::function<bool()> saveFolders, CWnd* parent)
    : CDialog(kTemplateId, parent), m_document(document), m_root(root), m_makeCurrent(std::move(makeCurrent)),
      m_saveFolders(std::move(saveFolders))
{
    RegisterTemplate();
}

CSearchDlg::~CSearchDlg()
{
    if (m_hMatch)
        DeleteObject(m_hMatch);
}

BOOL CSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The controls exist only after the base call, and ShowSaved does nothing until m_saved has
    // its window.
    SubclassDlgItem(kResultsId, &m_results);
    SubclassDlgItem(kSavedId, &m_saved);
    RECT area = kMapArea;
    // Turns dialog units into pixels in place, hence the copy of the constant.
    MapDialogRect(&area);
    m_map.Create(area, this);
    m_hMatch = MakeMatchBitmap();
    m_map.SetMatchBitmap(m_hMatch);
    m_map.Reset(1);
    ShowSaved(-1);
    if (CWnd* query = GetDlgItem(kQueryId))
        query->SetFocus();
    // FALSE tells the dialog manager that the focus is already set, so it does not move it to its
    // default control.
    return FALSE;
}

void CSearchDlg::OnDestroy()
{
    // The map window goes before its parent, and so before the destructor deletes the bitmap it
    // draws from.
    m_map.DestroyWindow();
    CDialog::OnDestroy();
}

CSearchOptions CSearchDlg::ReadOptions() const
{
    CSearchOptions options;
    options.m_eSearchType = IsChecked(*this, kPhraseId) ? CSearchOptions::stPhrase : CSearchOptions::stQuery;
    options.m_bCaseSensitive = IsChecked(*this, kCaseId);
    options.m_bWholeWordsOnly = IsChecked(*this, kWordsId);
    options.m_sKey = GetDlgItemText(kQueryId);
    return options;
}

void CSearchDlg::ShowOptions(const CSearchOptions& options)
{
    SetDlgItemText(kQueryId, options.m_sKey);
    SetChecked(*this, kPhraseId, options.m_eSearchType == CSearchOptions::stPhrase);
    SetChecked(*this, kCaseId, options.m_bCaseSensitive);
    SetChecked(*this, kWordsId, options.m_bWholeWordsOnly);
}

bool CSearchDlg::Search()
{
    const CSearchOptions options = ReadOptions();
    // Old hits go first, whatever comes next: after a blank or unparsable query GoToHit and
    // ShowAsFilter find m_hits empty and refuse, though m_result may still hold the last search.
    m_hits.clear();
    m_results.ResetContent();
    if (CWnd* button = GetDlgItem(kFilterId))
        button->EnableWindow(FALSE);
    if (options.m_sKey.find_first_not_of(" \t") == std::string::npos) {
        MessageStop("Type what to search for first.");
        return false;
    }
    CSearch search;
    search.SetResolver([this](const CQBXID& id) -> CElement* {
        // The root is answered directly; any other id is looked up in the document, and a node
        // that is no CElement comes back as null.
        return id == m_root.GetID() ? &m_root : dynamic_cast<CElement*>(m_document.GetNodeByID(id, true, true));
    });
    // Reports are stored and drawn later, as the map is sized by GetListSize() after the search
    // has run.
    SReports reports;
    search.SetCallBack(&SReports::Take, &reports);
    if (!search.StartSearch(&m_root, options, true)) {
        const int error = search.GetKeyError();
        MessageStop(std::string("The query does not parse: ") + DescribeQueryError(error));
        return false;
    }
    {
        // On this thread, which owns the model: nothing changes the items
        // while they are read.
        struct SWait {
            // Paired with the destructor, which puts the cursor back even if RunSearch throws.
            SWait() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
            ~SWait() { QGuiApplication::restoreOverrideCursor(); }
        } wait;
        search.RunSearch();
    }
    search.GetSearchResult(m_hits);
    m_result.Clear();
    if (!m_hits.empty())
        search.AcceptSearch(&m_result);
    if (CWnd* button = GetDlgItem(kFilterId))
        button->EnableWindow(m_showFilter && !m_hits.empty() ? TRUE : FALSE);
    m_map.Reset(search.GetListSize());
    // Numbers outside the list are skipped: with a list size of 40 only 0 to 39 are drawn.
    for (const auto& [number, matched] : reports.reports)
        if (number >= 0 && number < search.GetListSize())
            SearchCallBack(&m_map, number, matched, false);
    for (const CQBXID& id : m_hits) {
        const auto* item = dynamic_cast<const CElement*>(m_document.GetNodeByID(id, true, true));
        // An id that does not resolve still gets a row, since row n has to stand for m_hits[n].
        const std::string caption = item ? item->GetCaption() : std::string();
        m_results.AddString(caption.empty() ? "(no caption)" : caption.c_str());
    }
    SetDlgItemText(kCountId, std::to_string(m_hits.size()) + (m_hits.size() == 1 ? " item" : " items") +
                                 " found of " + std::to_string(search.GetListSize()) + " searched");
    if (!m_hits.empty())
        m_results.SetCurSel(0);
    return true;
}

bool CSearchDlg::GoToHit(int index)
{
    // GetCurSel gives -1 when no row is selected, so that case ends here without a message.
    if (index < 0 || index >= static_cast<int>(m_hits.size()))
        return false;
    // m_hits holds ids, not pointers, so an item deleted since the search shows up here as a
    // failed call.
    if (m_makeCurrent(m_hits[static_cast<std::size_t>(index)]))
        return true;
    MessageStop("The item is not in the data file any more.");
    return false;
}

bool CSearchDlg::ShowAsFilter()
{
    if (m_hits.empty() || !m_showFilter || !m_showFilter(m_result))
        return false;
    EndDialog(IDOK);
    return true;
}

std::vector<int> CSearchDlg::SavedPositions() const
{
    std::vector<int> positions;
    CFolderMgr& folders = m_document.GetFolderMgr();
    for (int i = 0; i < folders.GetVisibleFolderCount(); ++i) {
        const CFolder* folder = folders.GetVisibleFolder(i);
        // A saved search is a normal folder with a GetCount() of 0 and exactly one condition, of
        // type CT_Search. The order of the tests matters: GetCondition(0) is reached only once
        // there is a condition. If folders 1 and 3 pass, the result is {1, 3}, and combo row 1
        // means folder 3.
        if (folder && folder->GetSpecialFolderType() == CFolder::SFT_NORMAL && folder->GetCount() == 0 &&
            folder->GetConditionCount() == 1 && folder->GetCondition(0)->GetType() == CFolderCondition::CT_Search)
            positions.push_back(i);
    }
    return positions;
}

std::vector<std::string> CSearchDlg::GetSavedNames() const
{
    std::vector<std::string> names;
    for (int position : SavedPositions())
        names.push_back(m_document.GetFolderMgr().GetVisibleFolder(position)->GetName());
    return names;
}

void CSearchDlg::ShowSaved(int selected)
{
    if (!m_saved.GetSafeHwnd())
        return;
    m_saved.ResetContent();
    for (const std::string& name : GetSavedNames())
        m_saved.AddString(name.c_str());
    m_saved.SetCurSel(selected);
}

bool CSearchDlg::SaveSearch(const std::string& name)
{
    if (name.find_first_not_of(" \t") == std::string::npos) {
        MessageStop("Give the search a name to keep it under.");
        return false;
    }
    const CSearchOptions options = ReadOptions();
    CFolderMgr& folders = m_document.GetFolderMgr();
    CFolder* folder = nullptr;
    // A saved search of this name is overwritten in place; a folder of that name which is not a
    // saved search is refused below.
    for (int position : SavedPositions())
        if (folders.GetVisibleFolder(position)->GetName() == name)
            folder = folders.GetVisibleFolder(position);
    if (!folder && folders.FindFolderByName(name)) {
        MessageStop("There is a folder " + name + " already; choose another name.");
        return false;
    }
    if (!folder) {
        auto made = std::make_unique<CFolder>();
        made->SetName(name);
        made->AddCondition(new CFolderCondition(CFolderCondition::CT_Search));
        // The plain pointer stays in use after release() hands the folder to the manager.
        folder = made.get();
        folders.AddVisibleFolder(made.release());
    }
    *folder->GetCondition(0)->GetSearchOptions() = options;
    const std::vector<std::string> names = GetSavedNames();
    int shown = -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            shown = static_cast<int>(i);
    ShowSaved(shown);
    // The folder already holds the search by now, so a false result means it was not written to
    // disk, not that nothing changed.
    if (m_saveFolders())
        return true;
    MessageStop("The settings file " + qbxhost::GetMailSettingsPath() +
                " cannot be written: the saved search holds until Quillbox ends.");
    return false;
}

bool CSearchDlg::UseSavedSearch(int index)
{
    const std::vector<int> positions = SavedPositions();
    if (index < 0 || index >= static_cast<int>(positions.size()))
        return false;
    const CFolder* folder = m_document.GetFolderMgr().GetVisibleFolder(positions[static_cast<std::size_t>(index)]);
    // Must come before Search, which takes its options from the controls. The name is filled in
    // too, so that Save then overwrites this same entry.
    ShowOptions(*folder->GetCondition(0)->GetSearchOptions());
    SetDlgItemText(kNameId, folder->GetName());
    return Search();
}

bool CSearchDlg::DeleteSavedSearch(int index)
{
    // Worked out anew because positions shift: with {1, 3}, deleting folder 1 leaves the other at
    // 2.
    const std::vector<int> positions = SavedPositions();
    if (index < 0 || index >= static_cast<int>(positions.size()))
        return false;
    m_document.GetFolderMgr().DeleteVisibleFolder(positions[static_cast<std::size_t>(index)]);
    ShowSaved(-1);
    if (m_saveFolders())
        return true;
    MessageStop("The settings file " + qbxhost::GetMailSettingsPath() + " cannot be written.");
    return false;
}

BOOL CSearchDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word is the notification code. The list and the combo box send several, and only a
    // double click and a changed selection act.
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    // Enter can arrive as IDOK; it starts a search here instead of closing the dialog.
    case IDOK:
    case kSearchId: Search(); return TRUE;
    case kGoToId: GoToHit(m_results.GetCurSel()); return TRUE;
    case kFilterId: ShowAsFilter(); return TRUE;
    case kResultsId:
        if (code == LBN_DBLCLK)
            GoToHit(m_results.GetCurSel());
        return TRUE;
    case kSavedId:
        if (code == CBN_SELCHANGE)
            UseSavedSearch(m_saved.GetCurSel());
        return TRUE;
    case kSaveId: SaveSearch(GetDlgItemText(kNameId)); return TRUE;
    case kDeleteId: DeleteSavedSearch(m_saved.GetCurSel()); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

}  // namespace quillbox
