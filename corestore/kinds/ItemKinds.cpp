#include "corestore/kinds/ItemKinds.h"

#include "corestore/Raise_p.h"

#include <iterator>

namespace kinds {

bool InRanges(NODETYPE type, const KindRange* pRanges, int nRanges)
{
    for (int i = 0; i < nRanges; ++i) {
        if (type >= pRanges[i].first && type <= pRanges[i].last)
            return true;
    }
    return false;
}

namespace {

constexpr KindRange kFileChildren[] = {{1, 2}, {4, 12}, {25, 27}, {37, 37}, {41, 53}, {56, 59}};
constexpr KindRange kAndroidFileChildren[] = {{1, 1}, {4, 4}};
constexpr KindRange kTopicChildren[] = {{1, 2}, {4, 12}, {25, 27}, {37, 37}, {41, 53}, {55, 59}};
constexpr KindRange kTopicRefused[] = {{13, 21}, {24, 24}, {54, 54}};
constexpr KindRange kLocalMailChildren[] = {{1, 2}, {4, 12}, {26, 27}, {37, 37}, {41, 53}, {55, 59}};
constexpr KindRange kLocalMailRefused[] = {{13, 21}, {24, 25}, {54, 54}};

template <std::size_t N>
bool In(NODETYPE type, const KindRange (&ranges)[N])
{
    return InRanges(type, ranges, static_cast<int>(N));
}

}  // namespace

bool FileAccepts(NODETYPE type, bool bAndroid)
{
    return bAndroid ? In(type, kAndroidFileChildren) : In(type, kFileChildren);
}

// The topic's answer, also that of the local-mail item with its own lists.
bool TopicAccepts(NODETYPE type, const char* pClass, bool bLocalMail)
{
    if (bLocalMail ? In(type, kLocalMailChildren) : In(type, kTopicChildren))
        return true;
    if (bLocalMail ? In(type, kLocalMailRefused) : In(type, kTopicRefused))
        return false;
    _brtrace_("%s::IsChildCompatible - Unknown Node Type %d\n", pClass, static_cast<int>(type));
    corestore::Raise("false", nullptr, pClass + 1, __LINE__);
}

}  // namespace kinds
