/*
 * Keeps the rows of the message list as indexes into the caller's list, so sorting moves indexes
 * and leaves the records in place. GetRecord, in the class, turns a row into its record, and both
 * the cell texts and the marking go through it. The stored indexes stay right only while the
 * caller's list lives and is neither shortened nor reordered. The sort column and direction are
 * kept between calls, so what SortBy does depends on the call before.
 */
#include "postoffice/MessageListDialog.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <strings.h>

namespace {

constexpr const char* kTitles[CEMailMessagesDialog::kColumns] = {"Action", "Sender", "Account",
                                                                 "Size",   "Sent",   "Subject"};

int CompareNoCase(const std::string& a, const std::string& b)
{
    const int c = ::strcasecmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

template <class T>
int CompareNumbers(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int Compare(const CServerMessageInfo& a, const CServerMessageInfo& b, int column)
{
    switch (column) {
    case CEMailMessagesDialog::kAction:
        return CompareNumbers(a.action, b.action);
    case CEMailMessagesDialog::kSender:
        return CompareNoCase(a.from, b.from);
    case CEMailMessagesDialog::kAccount: {
        const int byName = CompareNoCase(a.accountName, b.accountName);
        // Messages of one account are ordered by sender.
        return byName != 0 ? byName : CompareNoCase(a.from, b.from);
    }
    case CEMailMessagesDialog::kSize:
        return CompareNumbers(a.size, b.size);
    case CEMailMessagesDialog::kSent:
        return CompareNumbers(a.date, b.date);
    case CEMailMessagesDialog::kSubject:
        return CompareNoCase(a.subject, b.subject);
    default:
        return 0;
    }
}

}  // namespace

CEMailMessagesDialog::CEMailMessagesDialog(std::vector<CServerMessageInfo>* pList) : m_pList(pList)
{
    QBX_ASSERT(m_pList);
    // Rows start in the list's own order, as no column is sorted yet.
    for (size_t i = 0; m_pList && i < m_pList->size(); ++i)
        m_rows.push_back(i);
}

const char* CEMailMessagesDialog::GetColumnTitle(int column)
{
    return column >= 0 && column < kColumns ? kTitles[column] : "";
}

std::string CEMailMessagesDialog::FormatSize(long size)
{
    char text[32];
    // Exactly 1024 still shows as "1024 b", and the division drops the rest, so 1536 shows as "1
    // K".
    if (size > 1024)
        std::snprintf(text, sizeof text, "%ld K", size / 1024);
    else
        std::snprintf(text, sizeof text, "%ld b", size);
    return text;
}

std::string CEMailMessagesDialog::FormatSent(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[64] = {};
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

const char* CEMailMessagesDialog::GetActionText(int action)
{
    // Every value but Skip and Remove reads as a download, as in GetCounts.
    return action == CServerMessageInfo::Skip ? "Skip" : action == CServerMessageInfo::Remove ? "Remove" : "Download";
}

std::string CEMailMessagesDialog::GetCellText(int row, int column)
{
    const CServerMessageInfo& record = GetRecord(row);
    switch (column) {
    case kAction:
        return GetActionText(record.action);
    case kSender:
        return record.from;
    case kAccount:
        return record.accountName;
    case kSize:
        return FormatSize(record.size);
    case kSent:
        return FormatSent(record.date);
    case kSubject:
        return record.subject;
    default:
        return {};
    }
}

bool CEMailMessagesDialog::Mark(const std::vector<int>& selectedRows, int action)
{
    if (selectedRows.empty()) {
        ui::GetPrompt().MessageBox(nullptr, kNoSelectionText, "Quillbox", MB_OK);
        return false;
    }
    for (int row : selectedRows) {
        QBX_ASSERT(row >= 0 && row < GetRowCount());
        // Keeps such a row from GetRecord, whose at() would throw.
        if (row >= 0 && row < GetRowCount())
            GetRecord(row).action = action;
    }
    return true;
}

std::array<long, 3> CEMailMessagesDialog::GetCounts() const
{
    // The order is download, skip, remove, which is not that of the action values.
    std::array<long, 3> counts{0, 0, 0};
    for (const CServerMessageInfo& record : *m_pList) {
        if (record.action == CServerMessageInfo::Skip)
            ++counts[1];
        else if (record.action == CServerMessageInfo::Remove)
            ++counts[2];
        else
            ++counts[0];
    }
    return counts;
}

void CEMailMessagesDialog::SortBy(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    // The old sort column is needed here, so it is replaced only on the next line.
    m_bAscending = column == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = column;
    const std::vector<CServerMessageInfo>& list = *m_pList;
    // Being stable, the sort keeps the earlier order among equal rows: sorting by subject and then
    // by size leaves messages of one size in subject order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](size_t a, size_t b) {
        const int c = Compare(list[a], list[b], column);
        // Descending asks for c > 0 rather than the opposite of c < 0, because equal rows must
        // compare false both ways.
        return m_bAscending ? c < 0 : c > 0;
    });
}
