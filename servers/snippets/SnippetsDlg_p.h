// The quick-text pop-up's state and window, held by the manager object: the
// phrases, the filter and its candidates, the placement, the result phrase,
// and while open a caption-less pop-up with one list box of the candidates.
// User-interface thread only.
#pragma once

#include "platform/ui/window.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace snippets {

// An error of the server with where it was raised.
class CSNException : public std::exception {
public:
    CSNException(std::string description, std::string details = {}, std::string file = {}, int line = -1);
    // The description, "\nDetails:\n" and the details when both are there,
    // "Error occured" for nothing, then the source when there is one.
    std::string GetMessage() const;
    const char* what() const noexcept override { return m_sDescription.c_str(); }

private:
    std::string m_sFile;
    int m_nLine = -1;
    std::string m_sDescription;
    std::string m_sDetails;
};

// The list box of the pop-up; no handling of its own.
class CSnippetsBox : public CListBox {};

class CSnippetsDlg : public CWnd {
public:
    static constexpr UINT kListId = 476;
    static constexpr int kMaxAutoWidth = 300;
    static constexpr int kMaxAutoHeight = 200;

    // Closed is handed the result phrase (none for a null string).
    using CClosed = std::function<void(const std::optional<std::string>&)>;
    explicit CSnippetsDlg(CClosed closed);
    ~CSnippetsDlg() override;

    bool IsOpen() const { return GetSafeHwnd() != nullptr; }
    CSnippetsBox& GetList() { return m_box; }

    // Candidates: the phrases that begin with the filter, case aside.
    void Refilter();
    void Fill();
    // Sizes and moves the open pop-up (the corrections kept).
    void Place();
    // Makes and shows the pop-up under the parent; false when it cannot be
    // made.
    bool Open(HWND parent);
    // Posts the close to an open pop-up; otherwise Closed is told at once.
    void Close();
    // Destroys an open pop-up at once without telling Closed.
    void Destroy();

    void AddPhrase(const std::string& phrase);
    std::string GetSelected() const;

    std::string m_sFilter;
    std::vector<std::string> m_vPhrases;
    std::vector<std::string> m_vCandidates;
    // 32-bit pixels.
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    unsigned int m_nLineHeight = 0;
    std::optional<std::string> m_result;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Fire();

    CClosed m_closed;
    CSnippetsBox m_box;
    HWND m_hParent = nullptr;
};

// Whether the text begins with the filter, compared without regard to case.
bool PassesFilter(const std::string& phrase, const std::string& filter);

}  // namespace snippets
