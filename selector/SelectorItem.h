// CSelectorItem: one row of the Selector. It names its item by identifier
// and finds it through the document each time; it knows its parent row, its
// level and the item's kind, and whether the item can expand, is expanded,
// is read-only and must have its drawing rebuilt. Its look is a list of
// drawing commands, rebuilt from the item only when the row was marked
// modified, with what its children need to line up their captions.
#pragma once

#include "corestore/tree/NodeType.h"
#include "corestore/tree/QBXID.h"
#include "platform/gdi/gdi.h"
#include "selector/DrawCmd.h"

#include <cstdint>
#include <string>
#include <vector>

class CQBX;
class CNode;
class CElement;
class CSelectorWnd;

class CSelectorItem {
public:
    CSelectorItem(const CNode& node, CSelectorItem* pParent, bool bExpanded, CQBX* pQBX);
    CSelectorItem(const CSelectorItem&) = delete;
    CSelectorItem& operator=(const CSelectorItem&) = delete;

    CQBX* GetQBX() const { return m_pQBX; }
    const CQBXID& GetNodeID() const { return m_id; }
    // The item, or null when it is gone from the tree.
    CNode* GetNode() const;
    CSelectorItem* GetParent() const { return m_pParent; }
    int GetIndent() const { return m_nLevel; }
    NODETYPE GetNodeType() const { return static_cast<NODETYPE>(m_nodeType); }

    bool IsModified() const { return m_bModified; }
    void SetModified() { m_bModified = true; m_nDrawWidth = 0; }
    void ClearModified() { m_bModified = false; }
    bool IsExpandable() const { return m_bExpandable; }
    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool bExpanded)
    {
        if (m_bExpanded != bExpanded) {
            m_bExpanded = bExpanded;
            SetModified();
        }
    }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly)
    {
        if (m_bReadOnly != bReadOnly) {
            m_bReadOnly = bReadOnly;
            SetModified();
        }
    }
    // The parent's column information changes with a new child.
    void SetParentModified();

    int GetDrawWidth() const { return m_nDrawWidth; }
    void SetDrawWidth(int nWidth) { m_nDrawWidth = static_cast<std::int16_t>(nWidth); }

    // The row shows another item (its identifier changed).
    void UpdateNodeID(const CQBXID& id) { m_id = id; SetModified(); }
    // Where the row refers to the old identifier (itself or a hot spot), the
    // new one.
    void ReplaceID(const CQBXID& oldID, const CQBXID& newID);

    // ---- drawing commands and the children's column information ----
    CDrawCmdArray& GetDrawCmdArray() { return m_drawCmds; }
    const CDrawCmdArray& GetDrawCmdArray() const { return m_drawCmds; }
    bool IsNumbered() const { return m_nNumberWidth > 0; }
    int GetNumberWidth() const { return m_nNumberWidth; }
    int GetNumberOfColumns() const { return static_cast<int>(m_columnWidths.size()); }
    int GetColumnWidth(int i) const;
    int GetNumberOfAdditionalColumns() const { return static_cast<int>(m_additionalColumnWidths.size()); }
    int GetAdditionalColumnWidth(int i) const;
    int GetMaxChildrenIcons() const { return m_nMaxChildrenIcons; }
    int GetGridHeaderSize() const { return m_nGridHeaderSize; }
    int GetMaxGridColumnWidth() const { return m_nMaxGridColumnWidth; }
    int GetNHotSpots() const { return static_cast<int>(m_hotSpots.size()); }
    const CQBXID& GetHotspotID(int i) const { return m_hotSpots.at(static_cast<std::size_t>(i)); }
    // The children are shown as a grid (a header, or two or more columns);
    // else, with bAlsoNumbered, whether they are numbered.
    bool IsSelectorGrid(bool bAlsoNumbered) const;

    // Queries over the built (and painted) commands.
    int GetCaptionStartPos() const;
    int GetSelectorTextEndPos(bool bWhole) const;
    void GetColumnBoundaries(int nColumn, int& left, int& right) const;
    bool GetColumnText(int nColumn, std::string& text) const;
    std::string GetSelectorTooltipText() const;
    // Where the caption area begins, from the commands' own widths, before
    // anything was painted (a centred caption answers its painted place).
    int GetLayoutCaptionX() const;

    // ---- layout ----
    // Rebuilds the commands when the row is modified; the parent row first.
    void Update(CSelectorWnd& wnd, HDC dc);
    void ClearColumnInfo();
    void UpdateColumnInfo(CSelectorWnd& wnd, HDC dc);
    // The icons for the kind and the state; with no row only counted.
    static int AddKindIcons(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow);
    static int AddStateIcons(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow);
    static int AddOutboundMailIcon(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow);
    // Bold 1, italic 2, strike-out 4, underline 8, 16 and 32 carried.
    static unsigned GetAttributes(const CElement& elem, const CSelectorWnd& wnd);
    static std::string GetCaptionPrefixText(const CElement& elem);
    static std::string GetCaptionSuffixText(const CElement& elem);
    // The caption colour, or -1 for the row's own.
    static long DoCaptionColor(const CElement& elem, const CSelectorWnd& wnd);
    static bool IsInsideFileManager(const CNode& node);
    // The item's list number among its parent's shown children and the
    // attribute bits to draw it with (64 "Symbol", 128 "WingDings" for
    // bullets); false when the parent numbers nothing.
    static bool GetNumber(const CElement& elem, unsigned& attributes, std::string& text, const CSelectorWnd& wnd,
                          bool bParentPart = false);

    // ---- painting ----
    // Paints the row into the DC from x = 1; the painted width. caption is
    // where the caption's highlight lies (empty when none).
    int Draw(CSelectorWnd& wnd, HDC dc, SIZE size, bool bSelected, RECT& caption);
    void DrawSizeBar(CSelectorWnd& wnd, HDC dc, const RECT& rc, int nWidth);

private:
    void DoCaption(const CElement& elem, CSelectorWnd& wnd, HDC dc);
    bool DoHotSpots(const CElement& elem, CSelectorWnd& wnd);
    bool DoNumber(const CElement& elem, CSelectorWnd& wnd);
    void DoDivider(const CElement& elem, CSelectorWnd& wnd, HDC dc, int nIndent, int nGap);
    void DoSecondaryText(const CElement& elem, CSelectorWnd& wnd, long captionColor, unsigned attributes);
    void AddIcon(int nIcon) { m_drawCmds.Add(CDrawCmd::DCC_BITMAP, nIcon); }

private:
    CDrawCmdArray m_drawCmds;
    std::int16_t m_nNumberWidth = 0;
    std::vector<std::int16_t> m_columnWidths;
    std::vector<std::int16_t> m_additionalColumnWidths;
    std::int16_t m_nMaxChildrenIcons = -1;
    std::int16_t m_nGridHeaderSize = 0;
    std::int16_t m_nMaxGridColumnWidth = -1;
    std::vector<CQBXID> m_hotSpots;

    CQBX* m_pQBX;
    CQBXID m_id;
    CSelectorItem* m_pParent;
    std::int16_t m_nLevel;
    std::int16_t m_nDrawWidth = 0;
    std::int16_t m_nodeType;
    bool m_bModified = true;
    bool m_bExpandable;
    bool m_bExpanded;
    bool m_bReadOnly;
};
