/*
 * Prints one long note into a memory DC as a preview, with page records decoded from the input.
 * The note, its editor and the printer environment are built on the first call and reused, while
 * the engine and the record map are fresh for each input. Printing runs between StartPrinting and
 * EndPrinting, and the page number is read before the latter.
 */
#include "fuzz/terprint_exercise.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "itempanes/QBTer.h"
#include "itempanes/TerPreviewPageInfo.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/terqt/terview.h"

#include <cstring>
#include <memory>
#include <string>

namespace terprintfuzz {
namespace {

struct CState {
    CState()
    {
        gdi::EnsureGuiApplication();
        TerInstallPaperPainter();
        ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1);
        std::string text;
        for (int p = 1; p <= 120; ++p)
            text += "Paragraph " + std::to_string(p) + " of a note long enough for a few pages\n";
        ter.SelectAll();
        TerInsertText(ter.GetTerWindow(), text.c_str(), FALSE);
        auto* environment = new CPrinterEnvironment;
        SetPdfPrinter(*environment);
        environment->SetTerPrint(true);
        environments.push_back(environment);
        item = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, false));
    }
    CQBTer ter;
    CQBX document;
    CEnvironments environments;
    CElement* item = nullptr;
};

CState& State()
{
    // Never deleted, so no window or document is torn down during static destruction at exit.
    static CState* state = new CState;
    return *state;
}

}  // namespace

bool Run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    CState& state = State();
    LOGFONTA font;
    font.lfHeight = -12;
    CPrintEngine engine(state.document, font, state.environments, 0);
    const int shown = 1 + data[0] % 12;
    CPreviewPageInfoMap pages;
    // With 19 bytes, records start at 1 and 10; a tail shorter than nine bytes is ignored. The
    // numbers are copied out because they may lie unaligned.
    for (std::size_t at = 1; at + 9 <= size; at += 9) {
        std::int32_t next = 0, y = 0;
        std::memcpy(&next, data + at + 1, 4);
        std::memcpy(&y, data + at + 5, 4);
        pages.Insert(1 + data[at] % 12, std::make_unique<CTerPreviewPageInfo>(next, y, 0, 0));
    }
    CDC screen;
    if (!screen.CreateCompatibleDC(nullptr))
        return true;
    engine.SetPreviewPage(shown);
    if (!engine.StartPrinting("", false, &screen))
        return false;
    const BOOL printed = state.ter.Print(engine, &pages);
    const int last = engine.GetCurrentPageNum();
    engine.EndPrinting();
    // A first byte of 14 shows page 3, so the run may end on page 4 at most.
    return printed && last <= shown + 1;
}

}  // namespace terprintfuzz
