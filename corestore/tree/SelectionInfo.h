// CSelectionInfo: the selection of a view, filled by the view that owns it
// when the document asks (ET_GET_SELECTION) and applied by it when the document
// sets one (ET_SET_SELECTION). Plain data; the thread that owns the model uses it.
#pragma once

#include "corestore/tree/NodeVector.h"

#include <cstdint>
#include <vector>

class CSelectorItem;

class CSelectionInfo {
public:
    CSelectionInfo() { m_SelectedIDs.reserve(20); }

    // The index of the identifier among the selected identifiers, or -1.
    int Have(const CQBXID& id) const;

    CNodeVector m_SelectedNodes;
    CNodeIDArray m_SelectedIDs;
    std::vector<CSelectorItem*> m_SelectorRows;
    // The index, among the selected identifiers, of the current item.
    std::int32_t m_nCurrent = 0;
    std::int32_t m_nValue2 = -1;
    std::int32_t m_nValue3 = -1;
    std::int32_t m_nValue4 = 0;
    std::int32_t m_nValue5 = 0x1000000;
};
