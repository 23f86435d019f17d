// CNumberManager: per item, how its children are numbered or bulleted in
// the Selector and in the caption lines of notes built from it: a style
// (NumberType), whether the parent's own number goes in front (multi-level)
// and a character before and after the number. Only the settings live
// here; the visible number comes from the child's position.
//
// Save mode 1: an item's setting is stored in its own data file (a
// data-file item's in itself), so it travels with that file. Stream
// "NUMBERS", one per root item, after the manager header:
//   int32 count, then per record in ascending identifier order:
//   identifier (16), style byte (bit 0 multi-level, bits 1-6 the style),
//   prefix (1), suffix (1)
// Identifiers go through the data file's remapping both ways. A stream
// that does not read is kept and written back as it came.
//
// The thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "plaintools/BulletsAndNumbering.h"

#include <cstdint>
#include <map>

// One item's setting: a word whose bit 0 is the multi-level flag and bits 1
// to 6 the signed style (the bits above are kept as they came), and the two
// characters (0 for none).
struct CNumberData {
    std::uint32_t m_dwBits = 0;
    char m_cPrefix = 0;
    char m_cSuffix = 0;

    bool IsMultiLevel() const { return (m_dwBits & 1u) != 0; }
    NumberType GetStyle() const;
    // Sets the flag and the style; the bits above stay.
    void Set(NumberType style, bool bMultiLevel);
};

class CNumberManager : public CElementPropertyManager {
public:
    CNumberManager() : CElementPropertyManager(SP_OWN_FILE) {}

    std::string GetStreamName() const override { return "NUMBERS"; }
    bool HaveProperty(const CQBXID& id) const override { return m_map.count(id) != 0; }
    bool HoldsNoProperty() const override { return m_map.empty(); }
    void RemoveProperty(const CQBXID& id) override { DeleteNumber(id); }
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // The item's setting; false (and every output 0) when it has none or
    // its style is 0.
    bool GetNumber(const CQBXID& id, NumberType& style, bool& bMultiLevel, char& prefix, char& suffix) const;
    // Style 0 removes the setting (true). Otherwise false when nothing
    // changes; else the setting is stored in event ET_NUMBER_ADDED (new) or
    // ET_NUMBER_CHANGED and the item's data file is marked dirty. A null
    // identifier, or a style that six signed bits cannot hold, is refused.
    bool SetNumber(const CQBXID& id, NumberType style, bool bMultiLevel, char prefix, char suffix);
    // The number text of an item among its parent's children (the
    // parent's default collection, or with bActiveCollection its active
    // one), as BuildNumber writes it; a multi-level numbering puts the
    // parent's own number in front. A bullet style gives its character and
    // font attribute (bBullet). False when the parent numbers nothing or
    // the item is not among those children; with bParentPart also for a
    // bulleted parent. At most 100 characters.
    bool GetNumberText(const CNode& item, bool bActiveCollection, std::string& text, DWORD& attributes,
                       bool& bBullet, bool bParentPart = false) const;
    // The records of a "NUMBERS" stream at the helper's position, the
    // header included; raises CQBXException for a count past the stream
    // and for an identifier read twice.
    void LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

protected:
    // Removes the setting in event ET_NUMBER_DELETED (nothing without one).
    void DeleteNumber(const CQBXID& id);
    // A zeroed setting for an item that has none (raises when it has one).
    CNumberData& CreateNumberData(const CQBXID& id);
    CNumberData* GetNumberData(const CQBXID& id);
    const CNumberData* GetNumberData(const CQBXID& id) const;
    void Clear() { m_map.clear(); }

private:
    std::map<CQBXID, CNumberData> m_map;
};
