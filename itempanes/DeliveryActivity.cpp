/*
 * Turns the mail below a tree node into two parallel vectors of daily counters. Count widens the
 * log through Extend and then raises one slot, Collect feeds it from the tree, and GetActivity
 * reads a slot back by calendar date. The vectors change size together, and an index is the number
 * of local days before the moment fixed at construction.
 */
#include "itempanes/DeliveryActivity.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/tree/Node.h"

#include <algorithm>
#include <cmath>

std::time_t CDeliveryActivity::DayStart(std::time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Negative when to lies on an earlier day than from; Count and GetActivity rely on that to turn
// down dates after today.
int CDeliveryActivity::DaysBetween(std::time_t from, std::time_t to)
{
    // Rounded: a day of a clock change is 23 or 25 hours long.
    return static_cast<int>(std::lround(std::difftime(DayStart(to), DayStart(from)) / 86400.0));
}

CDeliveryActivity::CDeliveryActivity(std::time_t now) : m_Now(now), m_LogStart(now), m_Received(1, 0), m_Sent(1, 0) {}

void CDeliveryActivity::Extend(std::time_t when)
{
    const int wanted = DaysBetween(m_LogStart, m_Now) + 1;
    if (static_cast<int>(m_Received.size()) < wanted) {
        const auto missing = static_cast<std::size_t>(wanted) - m_Received.size();
        m_Received.insert(m_Received.begin(), missing, 0);
        m_Sent.insert(m_Sent.begin(), missing, 0);
    }
    if (DayStart(when) < DayStart(m_LogStart)) {
        // Taken before m_LogStart moves. For a fresh log and a message three days old, back is 3,
        // three zeros go to the end and index 3 becomes valid.
        const int back = DaysBetween(when, m_LogStart);
        m_LogStart = when;
        // More than a year back is dropped below anyway.
        const int append = std::min(back, kMaxDays + 1);
        m_Received.insert(m_Received.end(), static_cast<std::size_t>(append), 0);
        m_Sent.insert(m_Sent.end(), static_cast<std::size_t>(append), 0);
    }
    if (m_Received.size() > static_cast<std::size_t>(kMaxDays)) {
        m_Received.resize(kMaxDays);
        m_Sent.resize(kMaxDays);
        // The oldest day kept, at its local midnight.
        struct tm local {};
        localtime_r(&m_Now, &local);
        // This may fall below 1; mktime carries it into earlier months. With 365 slots the last
        // index is 364, hence 364 days back.
        local.tm_mday -= kMaxDays - 1;
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        local.tm_isdst = -1;
        m_LogStart = std::mktime(&local);
    }
}

void CDeliveryActivity::Count(std::time_t when, bool incoming)
{
    Extend(when);
    const int index = DaysBetween(when, m_Now);
    if (index < 0 || index >= static_cast<int>(m_Received.size()))
        return;
    ++(incoming ? m_Received : m_Sent)[static_cast<std::size_t>(index)];
}

void CDeliveryActivity::Collect(const CNode& delivery)
{
    // A stack of its own replaces recursion, so a deep tree does not use up the call stack. The
    // order of the visits does not matter to the counts.
    std::vector<const CNode*> pending{&delivery};
    while (!pending.empty()) {
        const CNode* node = pending.back();
        pending.pop_back();
        for (int i = node->GetChildrenCount(0) - 1; i >= 0; --i) {
            const CNode* child = node->GetNode(i, 0);
            if (!child)
                continue;
            if (const auto* mail = dynamic_cast<const CEmailNode*>(child)) {
                if (mail->GetTime().GetTime() != 0)
                    Count(static_cast<std::time_t>(mail->GetTime().GetTime()), mail->IsIncoming());
            } else {
                pending.push_back(child);
            }
        }
    }
}

int CDeliveryActivity::GetActivity(int day, int month, int year, bool received) const
{
    struct tm local {};
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    // Noon keeps the date clear of clock changes near midnight.
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const int index = DaysBetween(when, m_Now);
    const std::vector<int>& log = received ? m_Received : m_Sent;
    if (index < 0 || index >= static_cast<int>(log.size()))
        return -1;
    return log[static_cast<std::size_t>(index)];
}
