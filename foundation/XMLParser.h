// CXMLParser: one markup document held as a single text, with an index of
// its elements. The caller walks the tree with a parent, a main and a child
// position and adds elements and attributes; each addition edits the text in
// place and shifts the index, so GetDoc is always the document as it stands.
// Text is UTF-8; every delimiter is ASCII.
//
// This holds what the profiler's report builds with: a new document, adding
// elements and attributes, walking into and out of elements. Reading a
// document (SetDoc, FindElem, GetData, GetAttrib) comes with the parser's
// own work. One thread at a time per object.
#pragma once

#include <string>
#include <vector>

class CXMLParser {
public:
    // An empty document at the document level.
    CXMLParser();
    CXMLParser(const CXMLParser& other) = default;
    CXMLParser& operator=(const CXMLParser& other) = default;
    virtual ~CXMLParser();

    // There is a root element.
    bool IsWellFormed() const;
    const std::string& GetDoc() const { return m_csDoc; }

    // Parent, main and child positions 0: the walk starts at the document.
    void ResetPos();
    // Walks into the main element: it becomes the parent, the child position
    // becomes the main one. False without a main position.
    bool IntoElem();
    // Walks out to the parent, which becomes the main position, the old main
    // position the child position. False at the document level.
    bool OutOfElem();

    // Adds an element after the main element, or after the parent's last
    // child without one, and makes it the main position: "<name>data</name>"
    // with the data encoded, or "<name/>" without data, each followed by
    // CR LF. An empty parent element is opened with an end tag first. False
    // at the document level when there is a root element already.
    bool AddElem(const char* name, const char* data = nullptr);
    // Sets an attribute of the main element: replaces the value of one the
    // start tag holds, else adds name="value" at the end of the start tag.
    // False without a main element.
    bool SetAttrib(const char* name, const char* value);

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
    };

private:
    std::string TagName(int index) const;
    // Moves every position at or after from by delta.
    void Shift(int from, int delta);

    std::string m_csDoc;
    std::vector<ElemPos> m_aPos;  // entry 0: the document; its child is the root
    int m_iPosParent = 0;         // 0: the document level
    int m_iPos = 0;               // the main element; 0: none
    int m_iPosChild = 0;          // the current child of the main element; 0: none
    int m_nNodeType = 0;          // 1 when the main position is an element
};
