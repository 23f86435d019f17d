// CCountLock: raises a lock count for its lifetime and lowers it again on
// every way out, also when an exception passes. The item windows keep their
// load and save from running inside each other with it. One thread.
#pragma once

class CCountLock {
public:
    explicit CCountLock(int& count) : m_count(count) { ++m_count; }
    ~CCountLock() { --m_count; }
    CCountLock(const CCountLock&) = delete;
    CCountLock& operator=(const CCountLock&) = delete;

private:
    int& m_count;
};
