// PDF documents as Debian's poppler tools read them: the pages and their
// size (pdfinfo), the text and its word boxes (pdftotext), and a page as a
// picture (pdftoppm). Tests of what prints check the document with these
// outside readers, not with the writer that made it. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CPdfInfo {
    int pages = 0;
    // The first page's size, points.
    double width = 0;
    double height = 0;
    std::string title;
};
// pdfinfo's answer; pages 0 when it does not read the file.
CPdfInfo ReadPdfInfo(const std::string& path);

// The text of pages first to last (0: all) in reading order, pages parted
// by a form feed.
std::string ReadPdfText(const std::string& path, int first = 0, int last = 0);

// The words of a text (runs between white space), in order.
std::vector<std::string> Words(const std::string& text);

// A word and its box on its page, points from the page's top left.
struct CPdfWord {
    int page = 0;   // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
struct CPdfPageBox {
    double width = 0;
    double height = 0;
};
// Every word of the document with its box (pdftotext -bbox), in the order
// the document holds them; the pages' sizes go to pages when given.
std::vector<CPdfWord> ReadPdfWords(const std::string& path, std::vector<CPdfPageBox>* pages = nullptr);

// The page (from 1) rendered at dpi to a PNG file; the file's path, empty
// when pdftoppm fails.
std::string RenderPdfPage(const std::string& path, int page, int dpi, const std::string& outputStem);

}  // namespace testsupport
