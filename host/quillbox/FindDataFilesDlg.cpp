/*
 * Searches for one extension after the other and fills the list while the search runs. The finder
 * reports on its worker thread to CSink, which queues the paths under a lock and posts a message;
 * WindowProc answers it with TakeFound, which moves the paths to the list and starts the next
 * search when one has ended. Stop ends the search and drops finder and sink, whichever way the
 * dialog goes.
 */
#include "host/quillbox/FindDataFilesDlg.h"

#include "platform/ui/resources.h"
#include "platform/wintypes/refcounted.h"

#include <mutex>

namespace quillbox {
namespace {

constexpr UINT kTemplateId = 44143;
// Searched in this order; m_nExtension is the index, and the 2 it is compared with elsewhere is
// the length of this table.
const char* const kExtensions[] = {"wd3", "wd2"};

// Posted to the dialog when the sink has something for it.
constexpr UINT kFoundMessage = WM_APP + 0x143;

void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 320;
        dialog.cy = 180;
        dialog.caption = "Find Data Files";
        dialog.fontFace = "MS Sans Serif";
        dialog.fontPoints = 8;
        dialog.items.emplace_back("Static", "", CFindDataFilesDlg::kStatusId, child, 7, 7, 306, 10);
        // LBS_NOTIFY is needed for the double click that OnCommand handles. The list must stay
        // unsorted, since OnOK uses its row number as an index into m_found.
        dialog.items.emplace_back("ListBox", "", CFindDataFilesDlg::kListId,
                                  child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 20, 306, 132);
        dialog.items.emplace_back("Button", "&Open", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 206, 159, 50,
                                  14);
        dialog.items.emplace_back("Button", "Close", IDCANCEL, child | WS_TABSTOP, 263, 159, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

}  // namespace

// The finder's events come on its worker: they are queued here and the
// dialog is woken to take them.
class CFindDataFilesDlg::CSink final : public CRefCounted<_IFileFinderEvents> {
public:
    explicit CSink(HWND dialog) : m_hDialog(dialog) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__IFileFinderEvents}); }
    HRESULT FileFound(BSTR fileName) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_found.push_back(BstrToUtf8(fileName));
        }
        ::PostMessage(m_hDialog, kFoundMessage, 0, 0);
        return S_OK;
    }
    HRESULT SearchFinished() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nFinished;
        }
        ::PostMessage(m_hDialog, kFoundMessage, 0, 0);
        return S_OK;
    }
    // What came since the last call, and how many searches ended.
    int Take(std::vector<std::string>& found)
    {
        // Paths and the count of ended searches are taken under one lock, so an end is not seen
        // without the paths queued before it.
        std::lock_guard<std::mutex> lock(m_mutex);
        found.swap(m_found);
        m_found.clear();
        const int finished = m_nFinished;
        m_nFinished = 0;
        return finished;
    }

private:
    HWND m_hDialog;
    std::mutex m_mutex;
    std::vector<std::string> m_found;   // guarded by m_mutex
    int m_nFinished = 0;                // guarded by m_mutex
};

CFindDataFilesDlg::CFindDataFilesDlg(CWnd* owner) : CDialog(kTemplateId, owner)
{
    RegisterTemplate();
}

CFindDataFilesDlg::~CFindDataFilesDlg()
{
    Stop();
}

BOOL CFindDataFilesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    IFileFinder* finder = nullptr;
    if (CoCreateInstance(CLSID_FileFinder, nullptr, CLSCTX_INPROC_SERVER, IID_IFileFinder,
                         reinterpret_cast<void**>(&finder)) != S_OK) {
        SetDlgItemText(kStatusId, "The file search cannot be made.");
        // Counts as finished, so IsFinished does not wait for a search that cannot start.
        m_nExtension = 2;
        return TRUE;
    }
    m_pFinder.Attach(finder);
    m_pSink.Attach(new CSink(GetSafeHwnd()));
    m_pFinder->Advise(m_pSink, &m_nCookie);
    StartNext();
    return TRUE;
}

void CFindDataFilesDlg::StartNext()
{
    if (m_nExtension >= 2) {
        SetDlgItemText(kStatusId, std::to_string(m_found.size()) + (m_found.size() == 1 ? " data file found." : " data files found."));
        return;
    }
    SetDlgItemText(kStatusId, std::string("Searching the fixed disks for .") + kExtensions[m_nExtension] + " files...");
    BSTR extension = SysAllocStringUtf8(kExtensions[m_nExtension]);
    m_pFinder->FindByExtension(extension);
    SysFreeString(extension);
}

void CFindDataFilesDlg::TakeFound()
{
    // Messages posted before Stop may still arrive after it, when the sink is gone. A message may
    // also find nothing, as an earlier one took the whole queue.
    if (!m_pSink)
        return;
    std::vector<std::string> found;
    const int finished = m_pSink->Take(found);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kListId));
    for (std::string& path : found) {
        if (list)
            list->AddString(path.c_str());
        m_found.push_back(std::move(path));
    }
    // Each ended search moves on by one: from 0 to 1 starts "wd2", from 1 to 2 only shows the
    // total.
    for (int i = 0; i < finished && m_nExtension < 2; ++i) {
        ++m_nExtension;
        StartNext();
    }
}

void CFindDataFilesDlg::Stop()
{
    // OnOK, OnCancel and the destructor all come here; after the first call the finder is empty
    // and the rest is skipped.
    if (!m_pFinder)
        return;
    m_pFinder->TerminateSearch();
    m_pFinder->Unadvise(m_nCookie);
    m_pFinder.Release();
    m_pSink.Release();
}

void CFindDataFilesDlg::OnOK()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kListId));
    const int row = list ? list->GetCurSel() : -1;
    // No selection gives -1, which leaves the dialog open and the search running.
    if (row < 0 || row >= static_cast<int>(m_found.size()))
        return;
    m_picked = m_found[static_cast<std::size_t>(row)];
    Stop();
    EndDialog(IDOK);
}

void CFindDataFilesDlg::OnCancel()
{
    Stop();
    CDialog::OnCancel();
}

BOOL CFindDataFilesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CFindDataFilesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFoundMessage) {
        TakeFound();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace quillbox
