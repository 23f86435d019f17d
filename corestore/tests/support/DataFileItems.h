// Items for the tests of a document with one data file: a topic added by
// caption, and the outline of the items below an item, which a test compares
// after the file went to disk and came back. Main thread of the test only.
#pragma once

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// A topic with the caption at the end of the parent's children (the data
// file's item when there is no parent).
inline CTopicNode* AddTopic(CDataFileDocument& doc, CNode* pParent, const std::string& caption)
{
    auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
    pTopic->SetCaption(caption);
    (pParent ? pParent : doc.GetFileItem())->AddNode(pTopic);
    return pTopic;
}

// Writes a main file holding a topic "Outside" and a nested data file item
// "nested" whose file holds a topic "Inside"; false when either is not created.
inline bool WriteWithNested(const std::string& main, const std::string& nested)
{
    {
        CDataFileDocument inner;
        AddTopic(inner, nullptr, "Inside");
        if (inner.Create(nested) != S_OK)
            return false;
    }
    CDataFileDocument doc;
    AddTopic(doc, nullptr, "Outside");
    auto* pNested = dynamic_cast<CFileNode*>(doc.GetDocument().CreateNode(NT_FILE, false));
    pNested->SetCaption("nested");
    pNested->SetFilePath(nested);
    doc.GetFileItem()->AddNode(pNested);
    return doc.Create(main) == S_OK;
}

// Opens the main file written by WriteWithNested and loads its nested file;
// the nested item, or null (with a failure said) when either does not open.
inline CFileNode* OpenWithNested(CDataFileDocument& doc, const std::string& main, const std::string& nested)
{
    if (!doc.Open(main, CDataFileDocument::Questions::DontAsk)) {
        ADD_FAILURE() << doc.GetFailureText();
        return nullptr;
    }
    for (int i = 0; i < doc.GetFileItem()->GetChildrenCount(0); ++i)
        if (auto* pNested = dynamic_cast<CFileNode*>(doc.GetFileItem()->GetNode(i))) {
            if (!doc.GetDocument().GetSaveLoadManager().LoadFile(pNested, nested.c_str(), false, false, nullptr, false))
                ADD_FAILURE() << "the nested file does not load";
            return pNested;
        }
    ADD_FAILURE() << "no nested file";
    return nullptr;
}

// "caption(child,child...)" of the items below the node, depth first.
inline std::string Outline(const CNode* p)
{
    std::string out;
    for (int i = 0; i < p->GetChildrenCount(0); ++i) {
        auto* pChild = dynamic_cast<const CElement*>(p->GetNode(i, 0));
        if (!out.empty())
            out += ",";
        out += pChild->GetCaption();
        if (pChild->GetChildrenCount(0) > 0)
            out += "(" + Outline(pChild) + ")";
    }
    return out;
}

inline std::string Outline(const CDataFileDocument& doc)
{
    return Outline(doc.GetFileItem());
}

// The captions of the items right below the root of the data file at the
// path, read by a document of its own; one text saying why when the file
// does not open, so that a comparison fails.
inline std::vector<std::string> RootCaptions(const std::string& path, CQBXOptions* pOptions = nullptr)
{
    CDataFileDocument file(pOptions, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    if (!file.Open(path))
        return {"<cannot open: " + file.GetFailureText() + ">"};
    std::vector<std::string> captions;
    CFileNode* pRoot = file.GetFileItem();
    for (int i = 0; pRoot && i < pRoot->GetChildrenCount(); ++i)
        captions.push_back(dynamic_cast<CElement*>(pRoot->GetChildren(0).GetNode(i))->GetCaption());
    return captions;
}

}  // namespace testsupport
