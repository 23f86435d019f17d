/*
 * Turns the general text question of CdString into a masked password question whose two skip
 * buttons close it under their own ids, so that the caller of DoModal can tell them from OK and
 * Cancel.
 */
#include "components/converter/elements/EncrFileSearch.h"

#include "components/converter/LegacyImportModule.h"
#include "plaintools/HelpContext.h"

namespace old_qb {
namespace {

constexpr char kHelpTopic[] = "https://www.quillbox.example/help/password-protection.html";

}  // namespace

CdEncrFileSearch::CdEncrFileSearch(const std::string& prompt, const std::string& initial, const char* text,
                                   int option, CWnd* parent, unsigned number)
    : CdString(kTemplateId, prompt, initial, text, option, parent, number, nullptr)
{
    legacyimport::GetModule();
    SetMasked(true);
}

BOOL CdEncrFileSearch::OnInitDialog()
{
    SetHelpContext(kHelpTopic);
    return CdString::OnInitDialog();
}

BOOL CdEncrFileSearch::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    // Other commands, OK and Cancel among them, go on to CdString.
    if (id == kSkipId || id == kSkipAllId) {
        EndDialog(static_cast<int>(id));
        return TRUE;
    }
    return CdString::OnCommand(wParam, lParam);
}

}  // namespace old_qb
