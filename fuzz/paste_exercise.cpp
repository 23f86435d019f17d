/*
 * Pastes one input into a newly created editor that already holds "before ", then checks that this
 * text still leads the document and that the RTF taken from the editor parses. The first byte
 * picks HTML, HTML in one font, RTF or files; the file road passes through the clipboard and a
 * temporary folder and has checks of its own.
 */
#include "fuzz/paste_exercise.h"

#include "corestore/document/QBX.h"
#include "itempanes/QBTer.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"

#include "platform/ui/clipboard.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The bytes as a clipboard's "FileGroupDescriptor", with "FileContents" of
// the same bytes at indices 0 to 2 (a descriptor past them has none): every
// file written lies in the folder, as many as went into the text, and
// nothing lies beside the folder.
bool ExercisePastedFiles(CQBTer& editor, const std::string& bytes)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("FileGroupDescriptor"), GlobalBlockOf(bytes.data(), bytes.size()));
    const UINT contents = RegisterClipboardFormatA("FileContents");
    for (LONG i = 0; i < 3; ++i)
        SetClipboardDataAt(contents, i, GlobalBlockOf(bytes.data(), bytes.size()));
    CloseClipboard();
    std::string root = (std::filesystem::temp_directory_path() / "qbx-pastefuzz-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        return false;
    // The folder lies one level below a root made for this input, so a file written to "../x"
    // lands where the second loop counts it.
    const std::filesystem::path folder = std::filesystem::path(root) / "att";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    const int inserted = editor.PasteFileContents(folder.string().c_str());
    int files = 0, beside = 0;
    // Anything but a regular file adds 100, which can never equal inserted, as that is at most 3.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files += entry.is_regular_file() && !entry.is_symlink() ? 1 : 100;
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        beside += entry.path().filename() == "att" ? 0 : 1;
    std::filesystem::remove_all(root, error);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    // The attachment count can be compared directly because the editor is new for each input.
    return inserted >= 0 && inserted <= 3 && files == inserted && beside == 0 &&
           editor.GetAttachmentsCount() == inserted;
}

}  // namespace

bool ExercisePaste(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    // Made on the first input and shared by the editors of all later ones.
    static CQBX* s_pQBX = new CQBX;
    CQBTer editor;
    if (!editor.Create(0, RECT{0, 0, 300, 300}, nullptr, 1))
        return false;
    editor.SetQBX(s_pQBX);
    HWND ter = editor.GetTerWindow();
    TerInsertText(ter, "before ", FALSE);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    LOGFONT font{};
    SetLogFontFaceName(font, "DejaVu Sans");
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    // A first byte of 6 gives 2, the RTF road; the files take remainder 3.
    switch (data[0] % 4) {
    case 0: editor.PasteHTML(bytes, nullptr); break;
    case 1: editor.PasteHTML(bytes, &font); break;
    case 2: editor.PasteModifiedRTF(bytes, font); break;
    default:
        if (!ExercisePastedFiles(editor, bytes))
            return false;
        break;
    }
    ter::CEditor* engine = TerGetEditor(ter);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (!engine || engine->GetDocument().GetPlainText().rfind("before ", 0) != 0)
        return false;
    long length = 0;
    HGLOBAL block = TerGetBuffer(ter, &length);
    if (!block)
        return false;
    // Copied with its explicit length while the block is locked; the block is freed here, before
    // the parse.
    std::string rtf(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(length));
    GlobalUnlock(block);
    GlobalFree(block);
    ter::CDocument doc;
    return ter::ReadRtf(rtf, doc);
}
