/*
 * Pastes the input into a fresh database grid and checks that records, fields and grid keep their
 * shape. The document is made on the first call that needs it and then reused; a call adds a
 * database to it, fills it, offers the bytes on the clipboard, pastes through the grid window,
 * compares counts and text cells, and deletes the database again. Because the document is shared,
 * its node count is compared around the paste, so that an item left behind makes the result false.
 */
#include "fuzz/gridpaste_exercise.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tests/support/FakeOptions.h"
#include "itempanes/GridWnd.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompt.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kRecords = 3;
// Columns 0 and 2 share kind 15; they are the two whose text is compared after the paste.
constexpr int kKinds[] = {15, 16, 15, 20};
constexpr const char* kFormats[] = {"Quillbox Selector Column", "Quillbox Selector Cell", "Quillbox Element"};

bool Offer(UINT format, const std::uint8_t* data, std::size_t size)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    SetClipboardData(format, GlobalBlockOf(data, size));
    CloseClipboard();
    return true;
}

}  // namespace

bool ExerciseGridPaste(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return true;
    // Left allocated for the life of the process, like the document below, so no destructor runs
    // for either at exit.
    static ui::CScopedHeadlessPrompt* prompt = new ui::CScopedHeadlessPrompt;
    static CQBX* qbx = [] {
        // A pasted item's files would go to the attachment folder.
        auto* options = new testsupport::CFakeOptions;
        std::error_code ignored;
        options->SetText("SavingGroup", "SavingTempAttachmentsLocation",
                         (std::filesystem::temp_directory_path(ignored) /
                          ("qbx-gridpaste-" + std::to_string(::getpid())))
                             .string());
        auto* made = new CQBX;
        made->SetOptions(options);
        made->SetDeletionMgr(std::make_unique<CDeletionMgr>());
        // Made on first use, as by a paste: not an item a paste leaves.
        made->GetRootElement();
        return made;
    }();
    (void)prompt;
    // Text, a Selector column or cell, and from 0x80 on a copied item (the
    // first seeds came before the last road).
    const int road = data[0] >= 0x80 ? 3 : data[0] % 3;
    const int cell = data[1];
    data += 2;
    size -= 2;

    auto* database = dynamic_cast<CDataBaseNode*>(qbx->CreateNode(NT_DATABASE, true));
    if (!database)
        return false;
    database->SetGridMode(true);
    for (int kind : kKinds)
        database->AddField(static_cast<NODETYPE>(kind));
    while (database->GetCountRecord() < kRecords)
        database->AddRecord();
    for (int r = 0; r < kRecords; ++r) {
        CDBValue value = database->GetField(0)->GetDBValue(r);
        value.SetValue("row " + std::to_string(r), true);
        database->GetField(0)->SetDBValue(r, value);
    }
    // Taken once the database has its fields and records, so that their nodes do not count as left
    // by the paste.
    const std::size_t items = qbx->GetNodeMapCount();
    // Roads 1 to 3 index kFormats one lower: a first byte of 0x80 gives road 3 and "Quillbox
    // Element", while 0x7f gives 127 % 3 = 1 and the column format.
    const UINT format = road == 0 ? CF_TEXT : RegisterClipboardFormatA(kFormats[road - 1]);
    if (!Offer(format, data, size))
        return false;

    bool ok = true;
    {
        CWnd parent;
        parent.CreateEx(0, WS_VISIBLE, "fuzz", RECT{0, 0, 400, 300}, nullptr, 0);
        CGridWnd wnd;
        wnd.SetNode(database);
        if (!wnd.Create(0, 0, RECT{0, 0, 400, 300}, &parent, 1) || !wnd.GetGridView())
            return false;
        CQBGridCtrl* grid = wnd.GetGridView()->GetGrid();
        const int columns = static_cast<int>(std::size(kKinds));
        // Any byte lands inside the grid: 7 gives row 7 / 4 % 3 = 1 and column 3, 13 gives row 3 %
        // 3 = 0 and column 1.
        grid->SetCurSel(CBCGPGridItemID(cell / columns % kRecords, cell % columns));
        wnd.OnEditPaste();
        ok = database->GetCountRecord() == kRecords && database->GetCountField() == columns &&
             grid->GetRowCount() == kRecords && grid->GetColumnCount() == columns &&
             database->GetChildrenCount(0) == kRecords && qbx->GetNodeMapCount() == items;
        for (int r = 0; ok && r < kRecords; ++r)
            for (int f : {0, 2}) {
                const CBCGPGridItem* shown = grid->GetItem(r, f);
                const std::string held = database->GetField(f)->GetDBValue(r).GetMsgValue().GetPlainText();
                ok = ok && shown && shown->FormatItem() == held;
            }
        wnd.DestroyWindow();
        parent.DestroyWindow();
    }
    // Comes after the windows are destroyed, since the grid window was given this database.
    qbx->DeleteNodeRaw(database, false, true);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    return ok;
}
