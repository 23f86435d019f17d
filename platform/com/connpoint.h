// A connection point: the sinks a server's events go to. Advise holds a
// reference to the sink until Unadvise or the point's end; Sinks hands a
// snapshot, so that a sink may advise or unadvise (or release the server)
// while an event is being fired, and events fired on a worker thread never
// run with the point's lock held. Any thread.
#pragma once

#include "platform/com/com.h"

#include <map>
#include <mutex>
#include <vector>

// CONNECT_E_NOCONNECTION: Unadvise with a cookie that is not advised.
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);

template <class Sink>
class CConnectionPoint {
public:
    // E_POINTER for a null sink or cookie; cookies start at 1 and are never
    // handed out twice.
    HRESULT Advise(Sink* sink, DWORD* cookie)
    {
        if (!sink || !cookie)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        *cookie = ++m_nLastCookie;
        m_sinks.emplace(*cookie, CComPtr<Sink>(sink));
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie)
    {
        CComPtr<Sink> gone;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_sinks.find(cookie);
            if (found == m_sinks.end())
                return CONNECT_E_NOCONNECTION;
            gone = std::move(found->second);
            m_sinks.erase(found);
        }
        // Released outside the lock: the sink's end may call back.
        return S_OK;
    }
    // The sinks in the order they were advised.
    std::vector<CComPtr<Sink>> Sinks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<CComPtr<Sink>> sinks;
        sinks.reserve(m_sinks.size());
        for (const auto& entry : m_sinks)
            sinks.push_back(entry.second);
        return sinks;
    }
    // Calls the member on every sink.
    template <typename F>
    void Fire(F&& call) const
    {
        for (const CComPtr<Sink>& sink : Sinks())
            call(sink.get());
    }

private:
    mutable std::mutex m_mutex;
    std::map<DWORD, CComPtr<Sink>> m_sinks;   // guarded by m_mutex
    DWORD m_nLastCookie = 0;                  // guarded by m_mutex
};
