/*
 * Hands out one shared counter set, built on the first call.
 */
#include "corestore/tree/ModelCounters_p.h"

namespace corestore {

CModelCounters& GetModelCounters()
{
    static CModelCounters s_Counters;
    return s_Counters;
}

}  // namespace corestore
