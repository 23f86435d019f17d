// The previous generation's diagrams of an old database: a list of
// diagrams, each a frame, a kind, a switch and graphs of three values and a
// switch. They are read with their database and written back in the old
// format; nothing current is made from them. Runs on the converting thread.
//
// | record   | fields                                                     |
// |----------|------------------------------------------------------------|
// | list     | u32 0, u32 n, n diagrams as archive objects, u32 0         |
// | diagram  | u32 switch (bit 0), 4 x s32 frame, u32 kind, u32 n graphs  |
// | graph    | u32 switch (bit 0), u32 value 1, u32 value 2, u32 value 3  |
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/geometry.h"

#include <memory>
#include <vector>

namespace old_qb {

class CDiagramData : public CObject {
    QBX_DECLARE_SERIAL(CDiagramData)
public:
    class CGraph {
    public:
        void Serialize(CArchive& ar);
        virtual ~CGraph() = default;
        virtual unsigned GetSizeEstimate() const { return 16; }

        DWORD m_dwValue1 = 0;
        DWORD m_dwValue2 = 0;
        bool m_bSwitch = false;
        DWORD m_dwValue3 = 0;
    };

    void Serialize(CArchive& ar) override;
    virtual unsigned GetSizeEstimate() const;

    std::vector<CGraph> m_Graphs;
    bool m_bSwitch = false;
    RECT m_rcFrame{100, 100, 400, 400};
    DWORD m_dwKind = 3;
};

class CDiagramList : public CObject {
    QBX_DECLARE_SERIAL(CDiagramList)
public:
    // Diagrams of another class than "CDiagramData" raise the archive's
    // bad class.
    void Serialize(CArchive& ar) override;
    virtual unsigned GetSizeEstimate() const;

    std::vector<std::unique_ptr<CDiagramData>> m_Diagrams;
};

}  // namespace old_qb
