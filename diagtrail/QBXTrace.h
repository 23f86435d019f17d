// The scope tracer: a CQBXTrace made at the start of a block writes the
// block's name into the trace file and its destruction an exit line; lines
// are indented by the nesting depth and wrapped at a fixed width (counted in
// characters), each ended by CR LF. The host opens the file with
// SetDumpFile; until then nothing reaches a file, but the indent is kept.
//
// No lock: the statics are shared by every thread, so scopes on several
// threads interleave their lines and their indent.
#pragma once

#include "platform/wintypes/cobject.h"
#include "platform/wintypes/wintypes.h"

#include <cstdio>
#include <string>

class CQBXTrace {
public:
    // Writes the name when tracing is on; the indent then grows by the step
    // whether tracing is on or not.
    explicit CQBXTrace(const char* name);
    // The indent shrinks by the step; with tracing on, writes
    // "==== <name> exit" at the indent of the name.
    virtual ~CQBXTrace();
    CQBXTrace(const CQBXTrace&) = delete;
    CQBXTrace& operator=(const CQBXTrace&) = delete;

    // The text, or "<name> : <text>" with the prefix on.
    void Write(const char* text);
    void Write(const char* text1, const char* text2);
    // "<text> <number>" ("%s %d", "%s %u", "%s %ld", "%s %lu", "%s %f").
    void Write(const char* text, int number);
    void Write(const char* text, unsigned int number);
    void Write(const char* text, long number);
    void Write(const char* text, unsigned long number);
    void Write(const char* text, double number);
    // Formats printf-style, numbers in the C locale, and writes as Write.
    void WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A dump heading and end line around a note that objects are not dumped;
    // one trailing " == " of the name is dropped. The object is not read.
    void Write(const char* name, const CObject& object);

    // Closes the open trace file and opens fileName in the program's folder
    // (GetQBDocumentsDirectory) with the framework's open flags
    // (platform/wintypes/fileflags.h). When that fails, tracing goes to no
    // file.
    static void SetDumpFile(const char* fileName, UINT openFlags);

    static int m_nIndentStep;     // columns per open scope: 4
    static int m_nWrapWidth;      // characters per line, indent included: 120
    static int m_bTracing;        // 1: tracing on
    static int m_bPrefixOn;       // 1: the scope's name before each text
    static int m_bFlushOnWrite;   // 1: the file is flushed after each text

protected:
    // Cuts the text into lines at line feeds, carriage returns (with a
    // following line feed) and the wrap width, each line indented by the
    // current indent when that is above 0 and below the width less 10.
    void WriteMsg(const char* text);

private:
    void WriteWithPrefix(const std::string& text);

    std::string m_csName;

    static int m_nIndent;
    static std::FILE* m_File;
};
