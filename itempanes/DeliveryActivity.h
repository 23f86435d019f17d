// CDeliveryActivity: the mail of a delivery counted per day, received and
// sent apart, for the activity plot: index 0 is today, 1 yesterday and so
// on, at most 365 days back; a message dated after today or older than the
// log is not counted. Counters are whole numbers, so a busy day counts past
// 255. Days are the local calendar's (a day of a clock change counts once).
// The thread that owns the model uses it.
#pragma once

#include <ctime>
#include <vector>

class CNode;

class CDeliveryActivity {
public:
    static constexpr int kMaxDays = 365;

    // The log starts at the moment given (today, as the plot opens) and
    // holds that day.
    explicit CDeliveryActivity(std::time_t now);

    // Counts the e-mail items of the delivery, walking every child that is
    // not one.
    void Collect(const CNode& delivery);
    // Counts one message of that time.
    void Count(std::time_t when, bool incoming);

    // The count of the day (month 1 to 12), -1 when the day lies outside
    // the log (older than it, or after today).
    int GetActivity(int day, int month, int year, bool received) const;
    // The oldest day the log covers.
    std::time_t GetLogStart() const { return m_LogStart; }
    const std::vector<int>& GetReceived() const { return m_Received; }
    const std::vector<int>& GetSent() const { return m_Sent; }
    std::time_t GetNow() const { return m_Now; }

    // Local midnight of the day of the time; whole local days from a to b.
    static std::time_t DayStart(std::time_t when);
    static int DaysBetween(std::time_t from, std::time_t to);

private:
    void Extend(std::time_t when);

    std::time_t m_Now;
    std::time_t m_LogStart;
    std::vector<int> m_Received;
    std::vector<int> m_Sent;
};
