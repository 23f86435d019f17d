// The column layout of a grid: CGridColumn (a name and a visible flag),
// CGridHeader (a maximum column width, default 100, and the columns in
// display order; every column change reaches the header's owner as
// QN_GRID_HEADER), and CGridHeaderNode (NT_GRID_HEADER), the item that a parent
// holds as its first child and shows as the header row: its caption is the
// visible column names joined by TABs. Elements own their header (Element.h).
// The thread that owns the model uses them.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/Element.h"

#include <list>
#include <string>

class CQBXStreamHelper;

class CGridColumn : public CContent {
public:
    CGridColumn() = default;
    CGridColumn(const std::string& name, bool bVisible) : m_csName(name), m_bVisible(bVisible) {}
    CGridColumn(const CGridColumn& other) : CContent(), m_csName(other.m_csName), m_bVisible(other.m_bVisible) {}
    CGridColumn& operator=(const CGridColumn& other)
    {
        m_csName = other.m_csName;
        m_bVisible = other.m_bVisible;
        return *this;
    }

    // Both compare the names only (case-sensitive, byte order).
    bool operator==(const CGridColumn& other) const { return m_csName == other.m_csName; }
    bool operator<(const CGridColumn& other) const { return m_csName < other.m_csName; }
    // Name and visible flag.
    bool IsEqual(const CGridColumn& other) const
    {
        return m_csName == other.m_csName && m_bVisible == other.m_bVisible;
    }

    const std::string& GetName() const { return m_csName; }
    // Each reports 0 to the owner only when the value differs.
    void SetName(const std::string& name);
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool bVisible);

private:
    std::string m_csName;
    bool m_bVisible = false;
};

class CGridHeader : public CContent, public CContentOwner {
public:
    CGridHeader() = default;
    // Columns and width; the copy's columns report to the copy.
    CGridHeader(const CGridHeader& other);
    CGridHeader& operator=(const CGridHeader& other)
    {
        Copy(other);
        return *this;
    }

    // Takes the other header's width and columns, reporting 16 when that
    // changed anything.
    void Copy(const CGridHeader& other);
    // Width and every column (name and visible flag) equal, in order.
    bool IsEqual(const CGridHeader& other) const;

    int GetColumnMaxWidth() const { return m_nColumnMaxWidth; }
    // Reports 16 when the width differs.
    void SetColumnMaxWidth(int width);
    bool empty() const { return m_Columns.empty(); }
    const std::list<CGridColumn>& GetColumns() const { return m_Columns; }
    // Appends a column owned by the header; reports 16.
    CGridColumn& AddColumn(const std::string& name, bool bVisible);
    // The number of columns, and of visible columns.
    int GetTotalSize() const { return static_cast<int>(m_Columns.size()); }
    int GetVisibleSize() const;
    // Shows or hides the column of that name; false when there is none.
    bool SetVisibleColumn(const std::string& name, bool bVisible);
    // Adds the columns of e-mail lists (GetEMailFieldName), each shown when
    // it is by default, behind the columns there are; a column of that name
    // already there is not added again.
    void CreateDefaultEMailGridHeader();
    // Replaces every column by the e-mail columns in field order; one
    // report 16 afterwards when asked.
    void CreateDefaultEMailGridHeader(bool bNotify);
    // The first column named name1, when a column named name2 exists,
    // exchanges name and visible flag with it; one report 16. False (no
    // change) when either is missing.
    bool SwapColumns(const std::string& name1, const std::string& name2);

    // The stored form: int32 maximum width, uint16 column count, then each
    // column's visible flag (byte) and name (text). Load replaces the
    // columns; a short stream raises through the helper.
    void Save(CQBXStreamHelper& sh) const;
    void Load(CQBXStreamHelper& sh);

    unsigned GetDiskSizeEstimate() const;
    unsigned GetMemSizeEstimate() const;

    // A column changed: the header's owner hears 16.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;

private:
    int m_nColumnMaxWidth = 100;
    std::list<CGridColumn> m_Columns;
};

class CGridHeaderNode : public CElement {
public:
    CGridHeaderNode() = default;
    explicit CGridHeaderNode(const CQBXID& id) : CElement(id) {}
    CGridHeaderNode(const CGridHeaderNode& other) = default;

    CNode* Duplicate() const override { return new CGridHeaderNode(*this); }
    NODETYPE GetNodeType() const override { return NT_GRID_HEADER; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    unsigned GetMemSizeEstimateItself() const override { return 296; }
    bool IsSimilarTo(const CNode*, bool, bool) const override { return false; }
    bool IsExpandable() const override { return false; }
    bool IsReadOnly() const override { return true; }
    // Changes nothing.
    bool SetReadOnly(bool) override { return false; }
    bool HasContent() const override { return false; }
    bool IsDataEqual(const CNode*, bool) const override { return false; }
    int GetSearchElementType() const override { return 10; }

    // Stores the owner's identifier; the item stays clean.
    void SetGridOwnerId(const CQBXID& id);
    const CQBXID& GetGridOwnerId() const { return m_GridOwnerID; }
    // The parent's grid header (made when it has none); null without parent.
    CGridHeader* GetOwnerGridHeader();
    // The item the owner identifier names, or null.
    CNode* GetHeaderOwner() const;
    // The caption becomes the visible column names of the parent's grid
    // header joined by TABs.
    void UpdateCaption();

private:
    CQBXID m_GridOwnerID;
};
