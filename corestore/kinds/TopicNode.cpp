#include "corestore/kinds/TopicNode.h"

#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"

#include <cstring>

bool CTopicNode::IsChildCompatible(NODETYPE type) const
{
    // In a data file kept in step with an Android device: notes and topics.
    const CFileNode* pFile = GetParentFile();
    if (pFile && pFile->IsAndroidFile())
        return type == NT_TOPIC || type == NT_NOTE;
    return kinds::TopicAccepts(type, "CTopicNode", false);
}

bool CTopicNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", "TopicNode");
    if (pOther == this)
        return true;
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    corestore::RaiseUnless(dynamic_cast<const CTopicNode*>(pOther) != nullptr, "NULL != pTopic", "TopicNode");
    return true;
}

bool CTopicNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", "TopicNode");
    if (pOther == this)
        return true;
    return CElement::IsSimilarTo(pOther, bDeep, bStrict);
}

CTopicNode* CTopicNode::AppendTopicAtLevel(const std::string& caption, int level)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", "TopicNode");
    if (level < 1) {
        auto* pResult = dynamic_cast<CTopicNode*>(pQBX->CreateNode(NT_TOPIC, true));
        corestore::RaiseUnless(pResult != nullptr, "NULL != pResult", "TopicNode");
        pResult->SetCaption(caption);
        GetChildren(0).Add(pResult);
        return pResult;
    }
    int nCount = GetChildrenCount(0);
    CTopicNode* pParent = nullptr;
    if (nCount == 0)
        pParent = AppendTopicAtLevel(std::string(), 0);
    else
        pParent = dynamic_cast<CTopicNode*>(GetNode(nCount - 1, 0));
    if (!pParent)
        return nullptr;
    return pParent->AppendTopicAtLevel(caption, level - 1);
}

void CTopicNode::AppendLinesAsTopics(const char* pText)
{
    const std::size_t nTextLen = pText ? std::strlen(pText) : 0;
    corestore::RaiseUnless(nTextLen > 0, "0 < nTextLen", "TopicNode");
    std::string line;
    for (std::size_t i = 0; i < nTextLen; ++i) {
        char c = pText[i];
        if (c == '\r') {
            AppendTopicAtLevel(line, 0);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    if (!line.empty())
        AppendTopicAtLevel(line, 0);
}

bool CSentItemsNode::FillFrom(const CNode&, const CCopyingNodesOptions*)
{
    corestore::Raise("FALSE", nullptr, "SentItemsNode", __LINE__);
}

bool CSentItemsNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, "SentItemsNode", __LINE__);
}

bool CSentItemsNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", "SentItemsNode");
    if (pOther == this)
        return true;
    if (!bDeep)
        return false;
    return CTopicNode::IsSimilarTo(pOther, bDeep, bStrict);
}

bool CQBXMainNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, "QBXMainNode", __LINE__);
}

bool CQBXMainNode::CanCopyNodeData(const CNode&)
{
    corestore::Raise("FALSE", nullptr, "QBXMainNode", __LINE__);
}
