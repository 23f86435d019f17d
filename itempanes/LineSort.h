// The note window's line sort: the note's lines as a small table. A "+"
// (ascending) or "-" (descending) in a header line marks the column; the
// data lines below are sorted by the text from that column on, as dates,
// numbers or text, whichever the first data line that reaches the column
// holds. Lines are whole texts of any length, without their line ends; an
// empty line is blank, and the list keeps one entry per editor line so that
// the sorted lines go back to the lines they came from. Plain values.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>
#include <vector>

class CSortable {
public:
    explicit CSortable(std::string text) : m_sText(std::move(text)) {}
    std::string m_sText;
    DWORD m_nKey = 0;   // dates unsigned, numbers as signed 32-bit values
    double m_dKey = 0;
    std::string m_sKeyText;
};

class CLines {
public:
    enum SortType : int { NoType = 0, ByDate = 1, ByText = 2, ByNumber = 3 };

    // What a sort of these lines would do.
    struct Plan {
        bool bSort = false;   // false: fewer than two data lines
        long nFirst = 0;      // the data lines, both included
        long nLast = -1;
        int nColumn = 0;      // in characters, from 0
        bool bDescending = false;
    };

    explicit CLines(std::vector<std::string> lines);
    long Count() const { return static_cast<long>(m_lines.size()); }
    const std::string& Text(long line) const { return m_lines[static_cast<std::size_t>(line)].m_sText; }

    Plan MakePlan() const;
    // The question the user answers before the sort.
    static std::string Question(const Plan& plan);
    // Sorts the plan's range; the type decided (NoType: no line of the range
    // reaches the column, and the lines stay as they were).
    SortType Sort(const Plan& plan);

private:
    std::vector<CSortable> m_lines;
};
