// The converter's log, "converter.log": every step of a conversion of old
// data leaves a line there, so that a failed import can be followed item by
// item afterwards. A line is made of pieces (texts, and numbers as signed or
// unsigned decimal) and written whole; lines of two threads never mix. The
// log lies in the program's folder when a file or folder "portable.txt"
// stands there, else in the settings folder. Lines are collected and reach
// the file when 64 KiB have gathered, at FlushConverterLog (which every
// conversion calls when it ends) and when the process ends; beyond 1 MiB
// the file is renamed to "converter.log.old" and begun anew. Nothing here
// raises. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace old_qb {

// Whether lines are written at all (on unless turned off, for instance by
// a benchmark that measures the reading alone).
bool IsConverterLogEnabled();
void SetConverterLogEnabled(bool enabled);
// Writes the lines collected so far to the file.
void FlushConverterLog();

// The log's folder, with its trailing '/': programFolder (which ends with
// '/') when "portable.txt" exists in it, else the settings folder.
std::string GetConverterLogFolder(const std::string& programFolder);
// The folder of the running program, with its trailing '/'.
std::string GetProgramFolder();

// One line, written when the object ends.
class CLogLine {
public:
    CLogLine() = default;
    ~CLogLine();
    CLogLine(const CLogLine&) = delete;
    CLogLine& operator=(const CLogLine&) = delete;

    CLogLine& operator<<(std::string_view text)
    {
        m_text.append(text);
        return *this;
    }
    CLogLine& operator<<(const char* text)
    {
        m_text.append(text ? text : "");
        return *this;
    }
    CLogLine& operator<<(const std::string& text)
    {
        m_text.append(text);
        return *this;
    }
    CLogLine& operator<<(char c)
    {
        m_text.push_back(c);
        return *this;
    }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>,
                                        int> = 0>
    CLogLine& operator<<(T value)
    {
        if constexpr (std::is_signed_v<T>)
            AppendSigned(static_cast<std::int64_t>(value));
        else
            AppendUnsigned(static_cast<std::uint64_t>(value));
        return *this;
    }

private:
    void AppendSigned(std::int64_t value);
    void AppendUnsigned(std::uint64_t value);

    std::string m_text;
};

}  // namespace old_qb

// Logs one line, formatted only when the log is on:
//   QBX_CONVLOG("Loaded version: " << version);
#define QBX_CONVLOG(pieces)                    \
    do {                                       \
        if (::old_qb::IsConverterLogEnabled()) \
            ::old_qb::CLogLine() << pieces;    \
    } while (0)
