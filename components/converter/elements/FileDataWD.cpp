// The note files of the oldest generation (".wd"): a short header, then
// notes separated by runs of zero bytes, read into old notes grouped into
// old topics when there are too many for one collection.
#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/FileData.h"
#include "platform/logbook/logbook.h"
#include "platform/rtfshift/oldnote.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace old_qb {
namespace {

// The font command of an old-style one: the font of the text's last font
// command (the default before any) with the colour or style it names.
std::string OldFontCommand(const CString& text, char name)
{
    // The search runs from the end of the text, so the new command builds on the nearest earlier
    // font. A command without its closing 0x02 is not parsed, and the default font is used.
    rtf_shift::CFontCmd font;
    const std::size_t last = text.rfind("\x01" "F");
    if (last != CString::npos) {
        const std::size_t end = text.find('\x02', last);
        if (end != CString::npos)
            font.SetCmd(std::string_view(text).substr(last, end - last + 1));
    }
    // Each pair is the old name and the colour letter: '1' gives 'M', and 'h' is raised to 'H' and
    // gives 'K'. Only the colour changes; the rest of the parsed font stays in the returned
    // command.
    static const std::pair<char, char> kColors[] = {{'1', 'M'}, {'2', 'C'}, {'3', 'O'}, {'4', 'J'},
                                                     {'5', 'N'}, {'6', 'L'}, {'H', 'K'}};
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(name)));
    for (const auto& [key, color] : kColors) {
        if (upper == key) {
            font.SetColor(color, 0);
            return font.GetCmd();
        }
    }
    // Bold and underline exclude each other: switching one on switches the other off. A name that
    // is neither of these nor a colour resets the whole font.
    if (upper == 'B') {
        font.SetBold(true);
        font.SetUnderline(false);
    } else if (upper == 'U') {
        font.SetUnderline(true);
        font.SetBold(false);
    } else {
        font.SetDefault(rtf_shift::CFontCmd::kAll);
    }
    return font.GetCmd();
}

// The print or layout command of a dot command; none for another letter.
std::string DotCommand(char letter, std::string_view arguments)
{
    rtf_shift::CPrintCmd print;
    switch (letter) {
    case 'E': print.Eject(); return print.GetCmd();
    case 'I': print.Off(); return print.GetCmd();
    case 'P': print.On(); return print.GetCmd();
    case 'L': {
        rtf_shift::CLayoutCmd layout;
        layout.SetLeftMargin(arguments);
        return layout.GetCmd();
    }
    // The caller checks only that the character is a letter, so others can arrive here. The empty
    // result adds nothing to the note, and the caller still moves past the line.
    default:
        QBX_ASSERT(false);
        return {};
    }
}


constexpr std::size_t kHeaderBytes = 33;
constexpr std::size_t kNameBytes = 9;
constexpr std::size_t kReadChunk = 102400 - 1024;
constexpr std::size_t kNoteBuffer = 102400;
// A topic takes this many notes and one more, so that no collection passes
// the old limit of children.
constexpr int kTopicNotes = CCollectionData::kMaxChildren - 100;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Opens the file, then reads the header and the notes in that order, since the notes start where
// the header read stops. A non-zero code ends the work, and a failed open returns before
// CloseFile.
LONG CFileData::LoadWD(int kind)
{
    LONG code = OpenManager(false, kHintExclusive);
    if (code != 0)
        return code;
    try {
        if (kind == FK_WD) {
            CString name;
            code = ReadWDHeader(name);
            if (code == 0)
                code = ReadWDNotes();
        } else {
            QBX_ASSERT(false);
        }
    } catch (const CFileException&) {
        // Turning the exception into a code here lets control go on to CloseFile.
        code = filecode::Code(filecode::ReadFailed, filecode::kLoading);
    }
    CloseFile();
    return code;
}

LONG CFileData::ReadWDHeader(CString& name)
{
    char header[kHeaderBytes];
    if (m_pFile->Read(header, kHeaderBytes) != kHeaderBytes)
        return filecode::Code(filecode::ReadFailed);
    // The name must end with a zero within its nine bytes, so it has at most eight characters.
    // Without that zero the header counts as unreadable.
    const char* zero = static_cast<const char*>(std::memchr(header, 0, kNameBytes));
    if (!zero)
        return filecode::Code(filecode::ReadFailed);
    name.assign(header, static_cast<std::size_t>(zero - header));
    return 0;
}

// Builds the notes byte by byte. The note, the attribute count and the end mark live outside the
// read loop, so a note may run over several chunks. This collection must be empty at the start,
// because its child count later tells whether full topics were stored.
LONG CFileData::ReadWDNotes()
{
    std::vector<BYTE> chunk(kReadChunk);
    std::unique_ptr<CCollectionData> topic(CreateTopic());
    CString note;
    note.reserve(kNoteBuffer);
    DWORD number = 0;
    BYTE attributes[3] = {};
    int attributesLeft = 3;
    bool ended = false;

    // Stores the current note and starts an empty one. The topic is checked before the note is
    // added, so a full one is handed over only when another note needs room. The number rises even
    // when AddNoteFromText skips the text, which leaves gaps in the numbering.
    auto finish = [&] {
        if (topic->GetChildCount() > kTopicNotes) {
            InsertChild(topic.release(), 0);
            topic.reset(CreateTopic());
        }
        topic->AddNoteFromText(note, m_strPath, number, attributes);
        ++number;
        note.clear();
    };

    for (;;) {
        const UINT read = m_pFile->Read(chunk.data(), static_cast<UINT>(kReadChunk));
        for (std::size_t at = 0; at < read;) {
            const BYTE b = chunk[at];
            if (b == 0) {
                // A zero only marks the end; the note is stored when the next non-zero byte comes.
                // A run of any length therefore ends one note, not several.
                ended = true;
                attributesLeft = 3;
                ++at;
                continue;
            }
            // A note cut for its size, unlike one ended by zeros, leaves attributesLeft at 0, so
            // its continuation keeps the same attributes and goes straight on with text.
            if (ended || note.size() >= kNoteBuffer) {
                finish();
                ended = false;
            }
            if (attributesLeft > 0) {
                attributes[3 - attributesLeft] = b;
                --attributesLeft;
                ++at;
                continue;
            }
            if (!CDocData::ConvertOldStyleCommands(note, chunk.data(), read, at)) {
                // The text is cut at the converter's limit: the rest begins
                // the next note.
                finish();
            }
        }
        if (read < kReadChunk)
            break;
    }
    // The last note needs no zeros after it, so it is stored here. With nothing after the header
    // this gives one empty note.
    finish();
    if (GetChildCount() > 0) {
        InsertChild(topic.release(), 0);
    } else {
        // Everything fitted into one topic, so the notes move up into this collection. Taking from
        // the front and adding at the end keeps their order, and the emptied topic is freed on
        // return.
        while (topic->GetChildCount() > 0) {
            CElementData* child = topic->RemoveChildAt(0, false);
            InsertChild(child, GetChildCount());
        }
    }
    return 0;
}

// Converts one byte or one command at a time and moves "at" past it. It returns false only when
// the text is full, with "at" unchanged, so the caller can repeat the same byte with an empty
// note.
bool CDocData::ConvertOldStyleCommands(CString& destination, const BYTE* source, std::size_t size, std::size_t& at)
{
    if (destination.size() >= kMaxConvertedText)
        return false;
    const BYTE b = source[at];
    if (b == 0x01) {
        destination.push_back('\r');
        ++at;
        return true;
    }
    if (b == 0x02) {
        // An old font command: the byte and the character that names it,
        // changing the font the text has so far.
        if (at + 1 < size)
            destination += OldFontCommand(destination, static_cast<char>(source[at + 1]));
        at = std::min(at + 2, size);
        return true;
    }
    if (b == '.' && destination.empty() && at + 2 < size && std::isalpha(source[at + 1]) &&
        (source[at + 2] == ' ' || source[at + 2] == '\r')) {
        // A dot command up to its blank or line end, and its arguments up to
        // the line end (".L 2.5").
        std::size_t end = at + 2;
        // For ".L 2.5" and a line end, "end" goes from 2 to 6, the arguments are the four
        // characters " 2.5", and "at" becomes 7, past the line end. For ".E" and a line end the
        // arguments are empty.
        if (source[end] == ' ') {
            while (end < size && source[end] != '\r' && source[end] != 0)
                ++end;
        }
        const std::string_view arguments(reinterpret_cast<const char*>(source) + at + 2, end - at - 2);
        destination += DotCommand(static_cast<char>(std::toupper(source[at + 1])), arguments);
        at = std::min(end + 1, size);
        return true;
    }
    destination.push_back(static_cast<char>(b));
    ++at;
    return true;
}

bool CCollectionData::AddNoteFromText(const CString& text, const CString&, DWORD number, const BYTE attributes[3])
{
    // The header: after leading commands and white space, the next 12 bytes
    // in capitals.
    std::size_t start = 0;
    // A command runs from 0x01 to 0x02. One that is never closed takes up the rest of the text,
    // which leaves the header empty.
    while (start < text.size()) {
        if (text[start] == 0x01) {
            std::size_t end = text.find('\x02', start);
            start = end == CString::npos ? text.size() : end + 1;
        } else if (IsBlank(text[start])) {
            ++start;
        } else {
            break;
        }
    }
    // Twelve characters are just enough for "[STACKNAMES]", the longest mark looked for. Only this
    // copy is put in capitals; the text keeps its case.
    CString header = text.substr(start, 12);
    for (char& c : header)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* list : {"[FORMMENU]", "[STACKNAMES]", "[LINKNAMES]", "[POINTERS]"}) {
        if (header.find(list) != CString::npos)
            return false;
    }
    auto note = std::make_unique<CDocData>();
    CString body = text;
    if (header.find("[FORM:") != CString::npos) {
        // For "[form:Letter]", a line end and "Dear", the name starts at 6 and ends at 12. The
        // caption is "Letter" in its own case, and the body is "Dear".
        std::size_t form = start + header.find("[FORM:") + 6;
        std::size_t close = text.find(']', form);
        std::size_t cr = text.find('\r', form);
        std::size_t end = close != CString::npos ? close : cr != CString::npos ? cr : text.size();
        note->m_strCaption = text.substr(form, end - form);
        note->m_dwFlagsB |= CElementData::FB_TEMPLATE;
        note->m_nNoteFlags |= 0x01;
        std::size_t firstCr = text.find('\r');
        body = firstCr == CString::npos ? CString() : text.substr(firstCr + 1);
    }
    note->m_wFlagsA = static_cast<WORD>(note->m_wFlagsA & ~CElementData::FA_MAXIMIZED);
    const int n = attributes[0], m = attributes[1];
    // The first attribute gives the width plus a tenth in whole numbers, the second half the
    // height: 25 and 12 become 27 by 24.
    note->m_rcWindow = RECT{0, 0, n + n / 10, 2 * m};
    CString stored;
    stored.reserve(body.size() + 1);
    // The stored text must not contain kEnd: one inside the body becomes a blank, and one at the
    // very end is dropped.
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\n')
            c = '\r';
        else if (c == CDocData::kEnd && i + 1 < body.size())
            c = ' ';
        if (c == CDocData::kEnd)
            break;
        stored.push_back(c);
    }
    note->SetStoredText(stored);
    note->m_CaretPos = 0;
    note->m_dwNumber = number;
    AddChild(note.release());
    return true;
}

}  // namespace old_qb
