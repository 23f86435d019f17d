#include "platform/ui/folderquery.h"

#include <atomic>

namespace ui {
namespace {

std::atomic<IFolderQuery*> g_query{nullptr};

}  // namespace

bool CHeadlessFolderQuery::QueryFolder(HWND owner, const std::string& title, std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{owner, title, folder});
    if (m_answers.empty())
        return false;
    std::optional<std::string> answer = m_answers.front();
    m_answers.pop_front();
    if (!answer)
        return false;
    folder = *answer;
    return true;
}

void CHeadlessFolderQuery::QueueAnswer(std::optional<std::string> folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(std::move(folder));
}

std::vector<CHeadlessFolderQuery::Record> CHeadlessFolderQuery::GetRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

IFolderQuery& GetFolderQuery()
{
    static CHeadlessFolderQuery headless;
    IFolderQuery* query = g_query.load();
    return query ? *query : headless;
}

void SetFolderQuery(IFolderQuery* query)
{
    g_query.store(query);
}

}  // namespace ui
