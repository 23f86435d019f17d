// CXMLParser: one markup document held as a single text, with an index of
// its elements built once by SetDoc. The caller walks the tree with a parent,
// a main and a child position, reads tag names, attributes and element text,
// and adds elements and attributes; each addition edits the text in place
// and shifts the index, so GetDoc is always the document as it stands.
//
// Not a validating parser: start and end tags, empty elements, attributes in
// single or double quotes, comments, CDATA sections, processing
// instructions, declarations and the five entities of XML. Text is UTF-8;
// every delimiter is ASCII, so a scan never splits a character.
//
// Parse errors show only in SetDoc's result and GetError; nothing is raised
// for them. An addition that would take the text past 32-bit positions
// raises CQBXException and changes nothing. One thread at a time per object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CXMLParser {
public:
    // Each builds the index at once: SetDoc(nullptr) or SetDoc(text).
    CXMLParser();
    explicit CXMLParser(const char* text);
    explicit CXMLParser(const std::string& text);
    CXMLParser(const CXMLParser& other) = default;
    CXMLParser& operator=(const CXMLParser& other) = default;
    virtual ~CXMLParser();

    // Takes the text (null is empty) as the document and indexes it; the
    // positions are reset. False for an empty text and for a text that does
    // not parse: then no element is indexed, the text is kept and GetError
    // tells why. Only the first element at the document level is indexed;
    // anything after its end tag is kept as text. A text too long for 32-bit
    // positions raises CQBXException.
    bool SetDoc(const char* text);
    bool SetDoc(const std::string& text);
    // There is a root element.
    bool IsWellFormed() const;
    const std::string& GetDoc() const { return m_csDoc; }
    // Why the last SetDoc failed; empty after one that succeeded.
    const std::string& GetError() const { return m_csError; }

    // Parent, main and child positions 0: the walk starts at the document.
    void ResetPos();
    // Main and child positions 0; the parent stays.
    void ResetMainPos();
    // Child position 0.
    void ResetChildPos();

    // The next element at the parent's level whose tag name matches (null or
    // empty matches any), after the main element or from the parent's first
    // child; it becomes the main position and the child position is reset.
    // A name matches a tag name that equals its first characters when the
    // name ends there or goes on with a blank, "=", "/" or "[". False, with
    // the positions unchanged, when there is none.
    bool FindElem(const char* name = nullptr);
    // The same among the children of the main element, after the child
    // position; without a main position the first element at the parent's
    // level becomes the main one first.
    bool FindChildElem(const char* name = nullptr);
    // Walks into the main element: it becomes the parent, the child position
    // becomes the main one. False without a main position.
    bool IntoElem();
    // Walks out to the parent, which becomes the main position, the old main
    // position the child position. False at the document level.
    bool OutOfElem();

    // The tag name; empty without an element there.
    std::string GetTagName() const;
    std::string GetChildTagName() const;
    // The element's text with entities decoded, or a CDATA section's text as
    // it stands; empty for an element with children, an empty element or
    // none.
    std::string GetData() const;
    std::string GetChildData() const;
    // The attribute's value with entities decoded; empty when the attribute
    // or the element is missing.
    std::string GetAttrib(const char* name) const;
    std::string GetChildAttrib(const char* name) const;

    // Adds an element after the main element, or after the parent's last
    // child without one, and makes it the main position. With data the
    // element holds it encoded, else it is written empty ("<name/>"). An
    // empty parent element is opened with an end tag first. False at the
    // document level when there is a root element already, and for a name
    // that is not a single tag-name token.
    bool AddElem(const char* name, const char* data = nullptr);
    // The same under the main element, after the child position or as its
    // last child, and the new element becomes the child position. False
    // without a main position.
    bool AddChildElem(const char* name, const char* data = nullptr);
    // Sets an attribute of the main or child element: replaces the value of
    // an attribute the start tag holds, else adds name="value" at the end of
    // the start tag. False without the element and for a name that is not a
    // single token.
    bool SetAttrib(const char* name, const char* value);
    bool SetChildAttrib(const char* name, const char* value);

    // One entry of the element index; positions are byte offsets into the
    // document. For an empty element the end tag is its own "/>": end-left
    // is start-right - 1 and end-right is start-right.
    struct ElemPos {
        int nStartL = 0;      // "<" of the start tag
        int nStartR = 0;      // ">" ending the start tag
        int nEndL = 0;        // "<" of the end tag
        int nEndR = 0;        // ">" of the end tag
        int nReserved = 0;    // kept 0
        int iElemParent = 0;  // 0: the document
        int iElemChild = 0;   // first child; 0: none
        int iElemNext = 0;    // next sibling; 0: none

        bool IsEmptyElement() const { return nStartR == nEndL + 1; }
        void Clear() { *this = ElemPos(); }
    };

    // Scanner state over the document.
    struct TokenPos {
        int nL = 0;              // first character of the token
        int nR = -1;             // last character (inclusive)
        int nNext = 0;           // where the next scan starts
        bool bIsString = false;  // quoted; nL..nR exclude the quotes
        std::string_view szDoc;  // the text scanned

        std::string_view Text() const;
    };

private:
    friend struct CXMLParserAccess;

    enum class Where { Main, Child };

    ElemPos& Elem(int index);
    const ElemPos& Elem(int index) const;
    int NewElem();
    bool Parse();
    bool Fail(const char* format, int elem);
    std::string_view TagName(int index) const;
    std::string DataOf(int index) const;
    bool FindAttrib(int index, const char* name, TokenPos& value) const;
    std::string AttribOf(int index, const char* name) const;
    int FindSibling(int from, const char* name) const;
    bool AddElem(Where where, const char* name, const char* data);
    bool SetAttrib(int index, const char* name, const char* value);
    // Replaces length bytes at offset and shifts every later position.
    void Replace(int offset, int length, const std::string& text);
    void Shift(int from, int delta);

    std::string m_csDoc;
    std::string m_csError;
    std::vector<ElemPos> m_aPos;  // entry 0: the document; its child is the root
    int m_iPosParent = 0;         // 0: the document level
    int m_iPos = 0;               // the main element; 0: none
    int m_iPosChild = 0;          // the current child of the main element; 0: none
    int m_iPosFree = 1;           // first entry not in use
    int m_nNodeType = 0;          // 1 when the main position is an element
};
