// A receiver for tests of receivers going away during a send: it counts
// what it hears and runs a step once, at the first begin it hears.
#pragma once

#include "corestore/events/QBEventSender.h"

#include <functional>
#include <utility>

namespace testsupport {

class CEventHook : public CQBEventReceiver {
public:
    std::function<void()> onBegin;
    int begins = 0;
    int ends = 0;

    void OnEventBegin(const CQBEvent*) override
    {
        ++begins;
        if (onBegin)
            std::exchange(onBegin, nullptr)();
    }
    void OnEventEnd(const CQBEvent*) override { ++ends; }
};

}  // namespace testsupport
