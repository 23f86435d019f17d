// Search > Replace in Items...: one text put in place of another in the
// captions and the note texts of the whole data file, as one undo step.
// The text is matched as typed, letter case counting, in captions and texts
// alike (a note's text is replaced as its body replaces stamps). Read-only
// items, the recycle bins' items and data files mounted in the file are left
// alone; HTML texts are not edited here. User-interface thread only.
#pragma once

#include "platform/ui/window.h"

#include <string>

class CElement;
class CQBX;

namespace quillbox {

struct SReplaceInItems {
    std::string sFind;
    std::string sReplacement;
    bool bCaptions = true;
    bool bTexts = true;
};

struct SReplaceOutcome {
    int nItems = 0;          // items changed
    int nReplacements = 0;
    int nReadOnly = 0;       // read-only items that hold the text, left as they are
};

// Replaces below root (root itself too). The changes are one batch of the
// document's undo list; nothing is recorded when nothing changed.
SReplaceOutcome ReplaceInItems(CQBX& document, CElement& root, const SReplaceInItems& request);

// The one message telling what a replace did.
std::string DescribeReplace(const SReplaceInItems& request, const SReplaceOutcome& outcome);

class CReplaceInItemsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4500;
    static constexpr UINT kFindId = 4501;
    static constexpr UINT kReplaceId = 4502;
    static constexpr UINT kCaptionsId = 4503;
    static constexpr UINT kTextsId = 4504;

    explicit CReplaceInItemsDlg(CWnd* parent = nullptr);

    // After OK: what to replace by what, and where.
    const SReplaceInItems& GetRequest() const { return m_request; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    SReplaceInItems m_request;
};

}  // namespace quillbox
