// CEMailMessagesDialog: "Confirm loading of messages", the review of the
// messages waiting on the servers: one row per record (action, sender,
// account, size, sent time, subject), marking the selected rows for
// download, skipping or removal, the three counters and sorting by a column.
// The records belong to the caller's list; the dialog changes only their
// actions and keeps its own row order. The face that shows it (a window, or
// a script in tests) works it through these operations on the
// user-interface thread.
#pragma once

#include "postoffice/Mailer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CEMailMessagesDialog {
public:
    enum Column { kAction = 0, kSender, kAccount, kSize, kSent, kSubject, kColumns };
    static constexpr const char* kTitle = "Confirm loading of messages";
    static constexpr const char* kNoSelectionText = "Please select a message in the list";

    explicit CEMailMessagesDialog(std::vector<CServerMessageInfo>* pList);

    static const char* GetColumnTitle(int column);
    // "%ld K" with the size / 1024 over 1024 bytes, else "%ld b".
    static std::string FormatSize(long size);
    // Local time, "%m/%d/%Y %H:%M:%S".
    static std::string FormatSent(std::int64_t time);
    static const char* GetActionText(int action);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // The record shown in the row.
    CServerMessageInfo& GetRecord(int row) { return (*m_pList)[m_rows.at(static_cast<size_t>(row))]; }
    std::string GetCellText(int row, int column);

    // Gives the selected rows the action (0 skip, 1 download, 2 remove);
    // with no row selected tells the user and changes nothing (false).
    bool Mark(const std::vector<int>& selectedRows, int action);
    // Download, skip and remove counts (any action but 0 and 2 downloads).
    std::array<long, 3> GetCounts() const;
    // A click on the column's header: a new column sorts ascending, the
    // sorted one reverses.
    void SortBy(int column);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bAscending; }

private:
    std::vector<CServerMessageInfo>* m_pList;
    std::vector<size_t> m_rows;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
};
