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
    if (!pOther)
        corestore::Raise("NULL != pNode", nullptr, "TopicNode", __LINE__);
    if (pOther == this)
        return true;
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    if (!dynamic_cast<const CTopicNode*>(pOther))
        corestore::Raise("NULL != pTopic", nullptr, "TopicNode", __LINE__);
    return true;
}

bool CTopicNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!pOther)
        corestore::Raise("NULL != pNode", nullptr, "TopicNode", __LINE__);
    if (pOther == this)
        return true;
    return CElement::IsSimilarTo(pOther, bDeep, bStrict);
}

CTopicNode* CTopicNode::AppendTopicAtLevel(const std::string& caption, int level)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        corestore::Raise("NULL != pQBX", nullptr, "TopicNode", __LINE__);
    if (level < 1) {
        auto* pResult = dynamic_cast<CTopicNode*>(pQBX->CreateNode(NT_TOPIC, true));
        if (!pResult)
            corestore::Raise("NULL != pResult", nullptr, "TopicNode", __LINE__);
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
    if (nTextLen == 0)
        corestore::Raise("0 < nTextLen", nullptr, "TopicNode", __LINE__);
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
    if (!pOther)
        corestore::Raise("NULL != pNode", nullptr, "SentItemsNode", __LINE__);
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
