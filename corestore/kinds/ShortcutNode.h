// CShortcutNode: an item that stands for another item, kind NT_SHORTCUT
// ("Shortcut"). It shows the target's caption and has no content of its
// own; the target is held in memory only, so a shortcut read back from a
// data file has none. A target deleted from the shortcut's document is
// forgotten. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Element.h"

#include <string>

class CShortcutNode : public CElement {
public:
    CShortcutNode() = default;
    explicit CShortcutNode(const CQBXID& id) : CElement(id) {}
    // The element and the same target.
    CShortcutNode(const CShortcutNode& other) = default;
    // Takes the other's target only.
    CShortcutNode& operator=(const CShortcutNode& other);
    ~CShortcutNode() override = default;

    // The target, or null. A target taken from the shortcut's own document
    // is looked up there by its identifier, so one deleted since is no
    // longer given; another is given as it was taken.
    CNode* GetShortcut() const;

    CNode* Duplicate() const override { return new CShortcutNode(*this); }
    NODETYPE GetNodeType() const override { return NT_SHORTCUT; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    // The source becomes the target; an element source also gives its
    // caption. Always true.
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Shortcut"; }
    bool HasContent() const override { return false; }
    int GetSearchElementType() const override { return 13; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }

private:
    void SetTarget(const CNode* pTarget);

    CNode* m_pTarget = nullptr;
    CQBXID m_TargetID;
    // Whether the target was an item of the shortcut's document when it
    // was taken: only such a target can be looked up again.
    bool m_bTracked = false;
};
