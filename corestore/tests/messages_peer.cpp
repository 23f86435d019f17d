// Another library of the process: it registers the common names on its own
// when it loads, as every library that uses them does.
#include "common/QBXMessageNames.h"
#include "platform/wintypes/messages.h"

#include <vector>

namespace {
std::vector<UINT> RegisterAll()
{
    std::vector<UINT> numbers;
    for (const char* name : kQBXCommonMessageNames)
        numbers.push_back(RegisterWindowMessageA(name));
    return numbers;
}
const std::vector<UINT> g_Numbers = RegisterAll();
}  // namespace

const std::vector<UINT>& GetPeerMessages()
{
    return g_Numbers;
}
