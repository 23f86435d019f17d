// CNetCollisionInfo: who else had a shared file open and when, as a record
// the host keeps when two computers write one file: the other computer's
// name and a time, stored as a text and an OLE date (12 bytes).
#pragma once

#include "platform/wintypes/timetypes.h"

#include <string>

class CQBXStreamHelper;

class CNetCollisionInfo {
public:
    // An empty name and an invalid time.
    CNetCollisionInfo();
    // The name at this moment.
    explicit CNetCollisionInfo(const std::string& computer);
    CNetCollisionInfo(const std::string& computer, const COleDateTime& time);
    CNetCollisionInfo(const CNetCollisionInfo&) = default;
    CNetCollisionInfo& operator=(const CNetCollisionInfo&) = default;
    virtual ~CNetCollisionInfo() = default;

    virtual void Load(CQBXStreamHelper& sh);
    virtual void Save(CQBXStreamHelper& sh) const;

    const std::string& GetComputerName() const { return m_Computer; }
    const COleDateTime& GetTime() const { return m_Time; }
    // The time as "%m/%d/%Y %H:%M"; empty for an invalid time.
    std::string GetTimeAsStr() const;

    // This computer's name, as collisions name it.
    static std::string GetLocalComputerName();

private:
    std::string m_Computer;
    COleDateTime m_Time;
};
