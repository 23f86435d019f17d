// File > Find Data Files...: the data files of both generations (".wd3",
// then ".wd2") on the machine's fixed disks, found by the file search
// server while the dialog lists them; Open ends it with IDOK and the one
// picked. Ending it stops the search. User-interface thread only.
#pragma once

#include "platform/ui/window.h"
#include "servers/seeker/IFileFinder.h"

#include <memory>
#include <string>
#include <vector>

namespace quillbox {

constexpr UINT ID_FILE_FIND_DATA_FILES = 44143;

class CFindDataFilesDlg : public CDialog {
public:
    static constexpr UINT kListId = 1001;
    static constexpr UINT kStatusId = 1002;

    explicit CFindDataFilesDlg(CWnd* owner);
    ~CFindDataFilesDlg() override;

    // The paths listed so far, in the order found.
    const std::vector<std::string>& GetFound() const { return m_found; }
    // Whether the search has gone through both extensions.
    bool IsFinished() const { return m_nExtension >= 2; }
    // The path Open was pressed for.
    const std::string& GetPicked() const { return m_picked; }

protected:
    BOOL OnInitDialog() override;
    // Open: the row picked ends the dialog; none keeps it open.
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CSink;
    void StartNext();
    void TakeFound();
    void Stop();

    CComPtr<IFileFinder> m_pFinder;
    CComPtr<CSink> m_pSink;
    DWORD m_nCookie = 0;
    int m_nExtension = 0;   // the one being searched: 0 wd3, 1 wd2, 2 done
    std::vector<std::string> m_found;
    std::string m_picked;
};

}  // namespace quillbox
