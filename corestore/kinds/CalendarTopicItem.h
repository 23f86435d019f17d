// CCalendarTopicItem: the item side that a calendar (on CElement) and a
// date topic (on CNoteNode) share: the topic logic of CalendarTopic.h as
// the item's insertion, drop and copy, the task count after the caption,
// and the invalidation of the task list whenever a child comes, goes or
// moves, announced as a caption change (ET_PROPERTY_CHANGED, EP_CAPTION) so
// that the counts are redrawn. The thread that owns the model uses it.
#pragma once

#include "corestore/kinds/CalendarTopic.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/Element.h"

#include <string>

template <class TBase>
class CCalendarTopicItem : public TBase, public CCalendarTopic {
public:
    CCalendarTopicItem() = default;
    explicit CCalendarTopicItem(const CQBXID& id) : TBase(id) {}
    // The item's copy with an empty list to be built.
    CCalendarTopicItem(const CCalendarTopicItem& other) : TBase(other), CCalendarTopic(other) {}

    void InvalidateTaskList() override
    {
        CCalendarTopic::InvalidateTaskList();
        this->NotifyPropertyChanged(EP_CAPTION);
    }
    bool InsertTopicNode(int index, CCalendarTopicNode* pTopic) override
    {
        this->GetChildren(0).Insert(index, CalendarTopicAsNode(pTopic));
        InvalidateTaskList();
        return true;
    }
    // The pointer is taken out of the list only: no event, not deleted.
    bool RemoveTopicNode(int index) override
    {
        CNodeCollection& children = this->GetChildren(0);
        corestore::RaiseUnless(index >= 0 && index < children.GetCount(), "invalid argument", "CalendarTopic");
        children.RemoveAt(index);
        InvalidateTaskList();
        return true;
    }

    // The count of tasks, "(%i)", after the element's own suffix.
    std::string GetCaptionSuffix() const override
    {
        std::string own = TBase::GetCaptionSuffix();
        std::string count = "(" + std::to_string(const_cast<CCalendarTopicItem*>(this)->GetTaskCount()) + ")";
        return own.empty() ? count : own + " - " + count;
    }
    bool IsConvertOnCopyChild() const override { return true; }
    CNode* InsertNode(int position, CNode* pNode, unsigned collection) override
    {
        return InsertNodeRaw(position, pNode, collection);
    }
    CNode* AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo) override
    {
        return AcceptNodeFromRaw(index, pSrc, effect, pInfo);
    }
    CNode* ConvertOnCopyChild(CNodeVector& nodes, bool bRemap) override { return ConvertOnCopyChildRaw(nodes, bRemap); }
    bool RemoveChild(CNode* pNode) override
    {
        bool bRes = TBase::RemoveChild(pNode);
        InvalidateTaskList();
        return bRes;
    }
    bool MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position) override
    {
        bool bRes = TBase::MoveItemInsideSameFile(node, destination, position);
        InvalidateTaskList();
        return bRes;
    }
    void OnAfterChildAdded(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override
    {
        TBase::OnAfterChildAdded(pChild, inBin);
        InvalidateTaskList();
    }

protected:
    CElement* GetTopicElement() override { return this; }
    const CElement* GetTopicElement() const override { return this; }
};
