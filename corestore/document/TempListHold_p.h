// Internal to corestore: holds the process's list of temporary files while
// items are copied, so that the list file is written once, when the
// outermost copy is done (also when a copy throws). The thread that owns
// the model uses it.
#pragma once

#include "wintools/TempListInstance.h"

namespace corestore {

class CTempListHold {
public:
    CTempListHold() : m_List(GetTempListInstance()) { ++m_List.m_nSaveLockCount; }
    ~CTempListHold()
    {
        if (--m_List.m_nSaveLockCount == 0)
            m_List.SaveHeldBack();
    }
    CTempListHold(const CTempListHold&) = delete;
    CTempListHold& operator=(const CTempListHold&) = delete;

private:
    CTempList& m_List;
};

}  // namespace corestore
