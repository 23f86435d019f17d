// The password question for an encrypted old data file: a masked CdString
// on this library's template 2001 ("Quillbox", 203 x 94 dialog units) with
// the buttons OK, Skip (2006), Skip All (2007) and Cancel, asked through the
// prompt seam. DoModal gives IDOK, IDCANCEL, 2006 or 2007; the reader takes
// every answer but OK as cancelling. User-interface thread only.
#pragma once

#include "widgetkit/dString.h"

namespace old_qb {

class CdEncrFileSearch : public CdString {
public:
    static constexpr UINT kTemplateId = 2001;
    static constexpr UINT kSkipId = 2006;
    static constexpr UINT kSkipAllId = 2007;

    CdEncrFileSearch(const std::string& prompt, const std::string& initial, const char* text, int option,
                     CWnd* parent, unsigned number);

    // Sets the help topic of password protection, then CdString's.
    BOOL OnInitDialog() override;

protected:
    // Skip and Skip All end the dialog with their ids.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

}  // namespace old_qb
