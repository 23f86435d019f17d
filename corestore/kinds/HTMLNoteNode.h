// HTML notes, kind NT_HTML_NOTE ("HTML Note"): a leaf whose content is a
// page of HTML with the pictures it shows (CHTMLData). CHTMLInserter puts
// text at the start or the end of an HTML text's body. The thread that owns
// the model uses them.
//
// Node stream: the element's content, then the HTML text (string) and the
// pictures (CImageContainer). The plain text and the flags are not stored.
#pragma once

#include "corestore/kinds/ImageData.h"
#include "corestore/texts/DocData.h"
#include "corestore/tree/Element.h"

#include <cstdint>
#include <string>

// Body start and end of an HTML text, found without regard to letter case:
// the start lies just after the ">" that closes the first "<body" tag, the
// end at the first "</body" (or at the "<" before a bare "/body"); a text
// without a body tag starts at 0 and ends at its length.
class CHTMLInserter {
public:
    explicit CHTMLInserter(std::string& html) : m_csHTML(html) {}

    std::size_t GetBodyBegin() const { return BodyBegin(m_csHTML); }
    std::size_t GetBodyEnd() const { return BodyEnd(m_csHTML); }
    // A null or empty text changes nothing.
    void InsertHead(const char* pText);
    void InsertTail(const char* pText);

    static std::size_t BodyBegin(const std::string& html);
    static std::size_t BodyEnd(const std::string& html);

private:
    std::string& m_csHTML;
};

class CHTMLData : public CDocData {
public:
    enum : std::uint32_t { kShowExternalImages = 1 };

    CHTMLData() = default;
    // Both texts, the flag and the pictures; the owner is not taken and
    // nobody is told.
    CHTMLData(const CHTMLData& other);
    CHTMLData& operator=(const CHTMLData& other);
    ~CHTMLData() override = default;

    int GetContentKind() const override { return 3; }
    CDocData* Duplicate() const override { return new CHTMLData(*this); }
    // An HTML note's data or an item text.
    bool CanCopy(const CDocData& other) const override;
    // Takes another HTML note's data; an item text is accepted by CanCopy
    // but copies nothing (false).
    bool Copy(const CDocData& other) override;

    const char* GetHTML() const { return m_csHTML.c_str(); }
    void SetHTML(const char* pHTML);
    const std::string& GetPlainText() const { return m_csPlainText; }
    void SetPlainText(const char* pText);
    const CImageContainer& GetImages() const { return m_Images; }
    CImageContainer& GetImages() { return m_Images; }
    bool GetShowExternallyReferencedImages() const { return (m_dwFlags & kShowExternalImages) != 0; }
    void SetShowExternallyReferencedImages(bool on);

    // The text between the body start and the body end.
    std::string GetBody() const;
    void SetBody(const std::string& body);

    // Empties the HTML text and the pictures; the plain text and the flags
    // stay; nobody is told.
    void Free();
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

    unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    unsigned GetDiskSizeEstimate() const;
    bool operator==(const CHTMLData& other) const;

    // The pictures report to the same owner as the text.
    void SetOwner(CContentOwner* pOwner) override;

private:
    std::string m_csHTML;
    std::string m_csPlainText;
    CImageContainer m_Images;
    std::uint32_t m_dwFlags = 0;
};

class CHTMLNoteNode : public CElement, public CDocDataOwner {
public:
    CHTMLNoteNode();
    explicit CHTMLNoteNode(const CQBXID& id);
    // The source's data as it is in memory (the source is not loaded first).
    CHTMLNoteNode(const CHTMLNoteNode& other);
    ~CHTMLNoteNode() override = default;

    CNode* Duplicate() const override { return new CHTMLNoteNode(*this); }
    NODETYPE GetNodeType() const override { return NT_HTML_NOTE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "HTML Note"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    // Equal elements with the same HTML text and the same pictures.
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;

    // Loads the note.
    const CHTMLData& GetHTMLData() const;
    CHTMLData& GetHTMLData();
    const CDocData* GetDocData() const override { return &m_HTMLData; }
    using CDocDataOwner::GetDocData;

    // Node data is never taken over by an HTML note: raises "FALSE".
    [[noreturn]] static bool CanCopyNodeData(const CNode* pSource);

    unsigned GetMemSizeEstimateItself() const override { return sizeof(CHTMLNoteNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void FreeContent() override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;

private:
    CHTMLData m_HTMLData;
};
