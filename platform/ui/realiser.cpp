#include "platform/ui/realiser.h"

#include <atomic>

namespace ui {
namespace {
std::atomic<IWindowRealiser*> g_realiser{nullptr};
}

IWindowRealiser* GetWindowRealiser()
{
    return g_realiser.load();
}

void SetWindowRealiser(IWindowRealiser* realiser)
{
    g_realiser.store(realiser);
}

}  // namespace ui
