/*
 * Maintains an ordered set of named columns that can be shown or hidden, with its stored form and
 * the node that shows it as a caption. A column reports a change to the header that owns it, and
 * the header passes it on to its own owner as QN_GRID_HEADER. This works only while each column
 * has the header as its owner, so code that adds or copies columns into a header calls SetOwner on
 * them.
 */
#include "corestore/tree/GridHeader.h"

#include "corestore/document/QBX.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "wintools/TextHelpers.h"

#include <algorithm>

void CGridColumn::SetName(const std::string& name)
{
    if (name == m_csName)
        return;
    m_csName = name;
    NotifyOwner(QN_CHANGED, nullptr);
}

void CGridColumn::SetVisible(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    m_bVisible = bVisible;
    NotifyOwner(QN_CHANGED, nullptr);
}

CGridHeader::CGridHeader(const CGridHeader& other)
    : CContent(other), CContentOwner(), m_nColumnMaxWidth(other.m_nColumnMaxWidth), m_Columns(other.m_Columns)
{
    for (CGridColumn& column : m_Columns)
        column.SetOwner(this);
}

// Equal content returns early without a notification; otherwise the owner gets one report for the
// whole replacement, after the new columns have their owner.
void CGridHeader::Copy(const CGridHeader& other)
{
    if (this == &other || IsEqual(other))
        return;
    m_nColumnMaxWidth = other.m_nColumnMaxWidth;
    m_Columns = other.m_Columns;
    for (CGridColumn& column : m_Columns)
        column.SetOwner(this);
    NotifyOwner(QN_GRID_HEADER, nullptr);
}

bool CGridHeader::IsEqual(const CGridHeader& other) const
{
    if (m_nColumnMaxWidth != other.m_nColumnMaxWidth || m_Columns.size() != other.m_Columns.size())
        return false;
    // The sizes were found equal above, so this iterator cannot run past the other's end. Columns
    // are compared by position, so the same columns in another order are unequal.
    auto it = other.m_Columns.begin();
    for (const CGridColumn& column : m_Columns) {
        if (!column.IsEqual(*it++))
            return false;
    }
    return true;
}

void CGridHeader::SetColumnMaxWidth(int width)
{
    if (width == m_nColumnMaxWidth)
        return;
    m_nColumnMaxWidth = width;
    NotifyOwner(QN_GRID_HEADER, nullptr);
}

// Duplicate names are not checked. The returned reference ends when the columns are cleared, as
// Load does.
CGridColumn& CGridHeader::AddColumn(const std::string& name, bool bVisible)
{
    CGridColumn& column = m_Columns.emplace_back(name, bVisible);
    column.SetOwner(this);
    NotifyOwner(QN_GRID_HEADER, nullptr);
    return column;
}

int CGridHeader::GetVisibleSize() const
{
    int n = 0;
    for (const CGridColumn& column : m_Columns)
        n += column.IsVisible();
    return n;
}

bool CGridHeader::SetVisibleColumn(const std::string& name, bool bVisible)
{
    for (CGridColumn& column : m_Columns) {
        if (column.GetName() == name) {
            // The column itself reports the change, which reaches the owner through
            // OnContentChanged; the result says that the name was found, not that anything
            // changed.
            column.SetVisible(bVisible);
            return true;
        }
    }
    return false;
}

unsigned CGridHeader::GetDiskSizeEstimate() const
{
    // Width and count as Save writes them, then for each column one byte for visibility and four
    // beside the name's text. Columns "From" and "Subject" give 6 + 9 + 12 = 27.
    unsigned size = 4 + 2;
    for (const CGridColumn& column : m_Columns)
        size += 1 + static_cast<unsigned>(column.GetName().size()) + 4;
    return size;
}

unsigned CGridHeader::GetMemSizeEstimate() const
{
    unsigned size = sizeof(*this);
    for (const CGridColumn& column : m_Columns)
        size += sizeof(column) + static_cast<unsigned>(column.GetName().capacity());
    return size;
}

void CGridHeader::OnContentChanged(QBX_NOTIFICATION, QBXNtf*)
{
    NotifyOwner(QN_GRID_HEADER, nullptr);
}

// Exchanges the contents of the two columns, not the objects, so both keep their owner and a
// reference to one now shows the other's name. An unknown name returns false before anything is
// changed.
bool CGridHeader::SwapColumns(const std::string& name1, const std::string& name2)
{
    auto named = [this](const std::string& name) {
        return std::find_if(m_Columns.begin(), m_Columns.end(),
                            [&](const CGridColumn& column) { return column.GetName() == name; });
    };
    auto first = named(name1);
    auto second = named(name2);
    if (first == m_Columns.end() || second == m_Columns.end())
        return false;
    {
        CHoldReports hold(*this);
        // Needed because the next two calls overwrite the first column's values.
        const CGridColumn kept(*first);
        first->SetName(second->GetName());
        first->SetVisible(second->IsVisible());
        second->SetName(kept.GetName());
        second->SetVisible(kept.IsVisible());
    }
    NotifyOwner(QN_GRID_HEADER, nullptr);
    return true;
}

// Discards the present columns and builds the full set anew, while the overload without a
// parameter keeps them and adds what is lacking.
void CGridHeader::CreateDefaultEMailGridHeader(bool bNotify)
{
    {
        CHoldReports hold(*this);
        m_Columns.clear();
        for (int field = 0; field < EMF_Last; ++field)
            AddColumn(GetEMailFieldName(field), IsEMailFieldNameVisibleByDefault(field));
    }
    // Comes after the inner block so that the hold has ended by then.
    if (bNotify)
        NotifyOwner(QN_GRID_HEADER, nullptr);
}

CGridHeader* CGridHeaderNode::GetOwnerGridHeader()
{
    auto* pParent = dynamic_cast<CElement*>(GetParent());
    return pParent ? &pParent->GetGridHeader() : nullptr;
}

CNode* CGridHeaderNode::GetHeaderOwner() const
{
    return GetQBX() && !m_GridOwnerID.IsNull() ? GetQBX()->GetNodeByID(m_GridOwnerID, false, true) : nullptr;
}

void CGridHeaderNode::SetGridOwnerId(const CQBXID& id)
{
    m_GridOwnerID = id;
    SetDirty(false, true, true);
}

void CGridHeaderNode::UpdateCaption()
{
    auto* pParent = dynamic_cast<CElement*>(GetParent());
    if (!pParent || !pParent->GetGridHeaderPtr())
        return;
    std::string caption;
    bool bFirst = true;
    for (const CGridColumn& column : pParent->GetGridHeaderPtr()->GetColumns()) {
        if (!column.IsVisible())
            continue;
        // A flag rather than a test for an empty caption, so that an empty first name still gets
        // its separator. Visible "From", hidden "Size" and visible "Subject" give "From", a tab,
        // "Subject".
        if (!bFirst)
            caption += '\t';
        caption += column.GetName();
        bFirst = false;
    }
    if (GetQBX())
        SetCaption(caption);
}

void CGridHeader::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int32_t>(m_nColumnMaxWidth) << static_cast<std::uint16_t>(m_Columns.size());
    for (const CGridColumn& column : m_Columns)
        sh << column.IsVisible() << column.GetName();
}

void CGridHeader::Load(CQBXStreamHelper& sh)
{
    std::int32_t nWidth = 0;
    std::uint16_t nCount = 0;
    sh >> nWidth >> nCount;
    // The whole record is read into a local list first, so an exception from the helper leaves the
    // header as it was.
    std::list<CGridColumn> columns;
    for (std::uint16_t i = 0; i < nCount; ++i) {
        bool bVisible = false;
        std::string name;
        sh >> bVisible >> name;
        columns.emplace_back(name, bVisible);
    }
    m_nColumnMaxWidth = nWidth;
    m_Columns.clear();
    // AddColumn sets the owner and notifies for each column, so three columns send three
    // notifications and an empty record none.
    for (const CGridColumn& column : columns)
        AddColumn(column.GetName(), column.IsVisible());
}

void CGridHeader::CreateDefaultEMailGridHeader()
{
    for (int field = 0; field < EMF_Last; ++field) {
        const std::string name = GetEMailFieldName(field);
        // Columns already present keep their place and visibility, and new ones go to the end; a
        // second run adds nothing.
        if (name.empty() || std::any_of(m_Columns.begin(), m_Columns.end(),
                                        [&](const CGridColumn& column) { return column.GetName() == name; }))
            continue;
        AddColumn(name, IsEMailFieldNameVisibleByDefault(field));
    }
}
