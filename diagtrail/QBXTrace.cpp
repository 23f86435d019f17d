/*
 * Writes an indented trace of nested scopes to a file. Constructing an object logs its name and
 * deepens the indent; destroying it restores the indent and logs the exit. The Write overloads
 * build one text and pass it through WriteWithPrefix to WriteMsg, which breaks it into lines. The
 * settings, indent and file are shared by all trace objects, and text is kept only while
 * SetDumpFile has a file open.
 */
#include "diagtrail/QBXTrace.h"

#include "platform/wintypes/fileflags.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/DocumentsFolder.h"

#include <algorithm>
#include <cstdarg>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

int CQBXTrace::m_nIndentStep = 4;
int CQBXTrace::m_nWrapWidth = 120;
int CQBXTrace::m_bTracing = 1;
int CQBXTrace::m_nIndent = 0;
int CQBXTrace::m_bPrefixOn = 0;
int CQBXTrace::m_bFlushOnWrite = 0;
std::FILE* CQBXTrace::m_File = nullptr;

namespace {

// The bytes of the UTF-8 character that starts with this byte (1 for a byte
// that starts none, so that damaged text still moves on).
std::size_t CharacterLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // Bytes from 0xF8 up also reach this test and count as 1. Continuation bytes, 0x80 to 0xBF,
    // fall through to the last return.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string FormatInCLocale(const char* format, va_list args)
{
    static locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // With the C locale, %f writes a decimal point whatever the user's settings. uselocale affects
    // the calling thread only, and the earlier locale must be put back before returning.
    locale_t previous = cLocale ? ::uselocale(cLocale) : static_cast<locale_t>(nullptr);
    char buffer[512];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and the original remains
    // for a second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    // n leaves out the terminating null: 511 bytes still fit the buffer, 512 need the second pass.
    // A negative n, a formatting error, gives an empty text.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        text.resize(static_cast<std::size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    if (previous)
        ::uselocale(previous);
    return text;
}

}  // namespace

CQBXTrace::CQBXTrace(const char* name) : m_csName(name ? name : "")
{
    if (m_bTracing)
        WriteMsg(m_csName.c_str());
    // The indent changes even with tracing off, so that constructor and destructor stay balanced
    // when tracing is switched in between. The step must not change while an object is alive.
    m_nIndent += m_nIndentStep;
}

CQBXTrace::~CQBXTrace()
{
    // Reduced before writing, so the exit line stands level with the entry line.
    m_nIndent -= m_nIndentStep;
    if (m_bTracing)
        WriteMsg(("==== " + m_csName + " exit").c_str());
}

void CQBXTrace::WriteWithPrefix(const std::string& text)
{
    if (!m_bTracing)
        return;
    WriteMsg((m_bPrefixOn ? m_csName + " : " + text : text).c_str());
}

void CQBXTrace::Write(const char* text)
{
    WriteWithPrefix(text ? text : "");
}

void CQBXTrace::Write(const char* text1, const char* text2)
{
    WriteWithPrefix(std::string(text1 ? text1 : "") + (text2 ? text2 : ""));
}

void CQBXTrace::Write(const char* text, int number)
{
    WriteFormatted("%s %d", text ? text : "", number);
}

void CQBXTrace::Write(const char* text, unsigned int number)
{
    WriteFormatted("%s %u", text ? text : "", number);
}

void CQBXTrace::Write(const char* text, long number)
{
    WriteFormatted("%s %ld", text ? text : "", number);
}

void CQBXTrace::Write(const char* text, unsigned long number)
{
    WriteFormatted("%s %lu", text ? text : "", number);
}

void CQBXTrace::Write(const char* text, double number)
{
    WriteFormatted("%s %f", text ? text : "", number);
}

void CQBXTrace::WriteFormatted(const char* format, ...)
{
    if (!m_bTracing || !format)
        return;
    va_list args;
    va_start(args, format);
    std::string text = FormatInCLocale(format, args);
    va_end(args);
    WriteWithPrefix(text);
}

void CQBXTrace::Write(const char* name, const CObject&)
{
    std::string title = name ? name : "";
    const std::string tail = " == ";
    // Callers may pass a title ending in " == "; "Node == " becomes "Node" in the heading.
    if (title.size() >= tail.size() && title.compare(title.size() - tail.size(), tail.size(), tail) == 0)
        title.erase(title.size() - tail.size());
    Write(("========== " + title + " dump ==========").c_str());
    if (m_File)
        Write("Dumping of CObject available only in debug version (_DEBUG must be defined)!");
    Write(("========== end of " + title + " dump ==========").c_str());
}

void CQBXTrace::SetDumpFile(const char* fileName, UINT openFlags)
{
    // The old file is closed first, so a null or empty name simply ends file output, and a failed
    // open leaves no file set.
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (!fileName || !*fileName)
        return;
    std::string folder = GetQBDocumentsDirectory();
    xdg::MakeFolders(folder);
    std::string path = folder + fileName;
    std::replace(path.begin(), path.end(), '\\', '/');

    int flags = O_CLOEXEC;
    // The stream mode has to agree with the access flags of the descriptor. With fdopen, "w" does
    // not truncate; only O_TRUNC below does.
    const char* mode = "r";
    switch (openFlags & fileflags::modeAccessMask) {
    case fileflags::modeWrite:
        flags |= O_WRONLY;
        mode = "w";
        break;
    case fileflags::modeReadWrite:
        flags |= O_RDWR;
        mode = "r+";
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & fileflags::modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & fileflags::modeNoTruncate))
            flags |= O_TRUNC;
    }
    // 0600 lets only the owner read and write a newly created file.
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return;
    m_File = ::fdopen(fd, mode);
    // When fdopen fails the descriptor still belongs to this method.
    if (!m_File)
        ::close(fd);
}

void CQBXTrace::WriteMsg(const char* text)
{
    if (!m_bTracing || !text || !*text)
        return;
    const std::string message = text;
    const std::size_t length = message.size();
    std::size_t i = 0;
    std::string line;
    while (i < length) {
        // An indent that would leave too little room is dropped: at width 120, 109 is still used
        // and 110 becomes 0.
        int indent = m_nIndent > 0 && m_nIndent < m_nWrapWidth - 10 ? m_nIndent : 0;
        line.assign(static_cast<std::size_t>(indent), ' ');
        int columns = indent;
        bool empty = true;
        while (i < length) {
            char c = message[i];
            // A line break is consumed without being copied, and "\r\n" counts as one. "a\n\nb"
            // gives three lines, the middle one holding only the indent; a final break adds no
            // line.
            if (c == '\n') {
                ++i;
                break;
            }
            if (c == '\r') {
                ++i;
                if (i < length && message[i] == '\n')
                    ++i;
                break;
            }
            // Every line takes one character at least, whatever the width.
            if (columns >= m_nWrapWidth && !empty)
                break;
            // The limit keeps a character cut off at the end of the text from reading past it.
            // Columns count characters, not bytes, so wrapping never splits a complete one.
            std::size_t bytes = std::min(CharacterLength(static_cast<unsigned char>(c)), length - i);
            line.append(message, i, bytes);
            i += bytes;
            ++columns;
            empty = false;
        }
        if (m_File) {
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), m_File);
        }
    }
    if (m_bFlushOnWrite && m_File)
        std::fflush(m_File);
}
