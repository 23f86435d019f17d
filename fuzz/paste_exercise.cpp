#include "fuzz/paste_exercise.h"

#include "corestore/document/QBX.h"
#include "itempanes/QBTer.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"

#include <cstring>
#include <string>

bool ExercisePaste(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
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
    switch (data[0] % 3) {
    case 0: editor.PasteHTML(bytes, nullptr); break;
    case 1: editor.PasteHTML(bytes, &font); break;
    default: editor.PasteModifiedRTF(bytes, font); break;
    }
    ter::CEditor* engine = TerGetEditor(ter);
    if (!engine || engine->GetDocument().GetPlainText().rfind("before ", 0) != 0)
        return false;
    long length = 0;
    HGLOBAL block = TerGetBuffer(ter, &length);
    if (!block)
        return false;
    std::string rtf(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(length));
    GlobalUnlock(block);
    GlobalFree(block);
    ter::CDocument doc;
    return ter::ReadRtf(rtf, doc);
}
