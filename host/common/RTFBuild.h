// One rich text put together piece by piece, the way the host builds a note
// from other items: every piece starts a paragraph of its own at the end,
// indented by its level (a tab per level before each line of text, a left
// indent of a tab's width for pictures, objects, merged texts and table
// rows), so that readers of the text alone still see the outline. Knows
// no item: the service turns items into these pieces. One thread.
#pragma once

#include "platform/ter/terdocument.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qbxhost {

class CRTFBuild {
public:
    CRTFBuild();

    // Lines of text (CR, LF or CR LF between them) in the look.
    void AppendText(const std::string& utf8, const ter::CCharFormat& look, int nLevel);
    // One table row, one cell per entry.
    void AppendTableRow(const std::vector<std::string>& cells, const ter::CCharFormat& look, int nLevel);
    // A whole rich text, its own looks kept, its paragraphs indented.
    void AppendDocument(const ter::CDocument& piece, int nLevel);
    // A picture; false when the bytes are no picture the text can hold.
    bool AppendPicture(const std::string& fileBytes, int nLevel);
    // A file shown as its icon, with its name beside it for readers that
    // show no objects. The text keeps the path, not the bytes.
    void AppendFileObject(const std::string& path, const std::string& name, int nLevel);
    // A hyperlink to the address, shown as the text.
    void AppendHyperlink(const std::string& text, const std::string& url, int nLevel);

    // The text so far replaced by another.
    void Load(ter::CDocument doc);
    const ter::CDocument& GetDocument() const { return m_Doc; }
    ter::CDocument& GetDocumentForLooks() { return m_Doc; }

    // A tab stop's width: the indent of one level.
    static constexpr int kLevelIndent = 720;

private:
    // A new paragraph at the end (the empty one the text ends with when it
    // holds nothing yet) in the paragraph format; its index.
    std::size_t StartParagraph(std::uint32_t nParaFormat);
    void AddRun(std::size_t nPara, ter::CRun run);
    // A paragraph at the level that shows the object; its index.
    std::size_t AddObjectParagraph(ter::CEmbeddedObject object, int nLevel);
    std::uint32_t IndentedFormat(int nLevel);

    ter::CDocument m_Doc;
    // The last paragraph is an empty one that only closes the text (at the
    // start, and after a table row).
    bool m_bOpenEnd = true;
};

}  // namespace qbxhost
