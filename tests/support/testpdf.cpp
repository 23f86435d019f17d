/*
 * Runs the poppler programs through RunProcess and turns what they print into structs, strings and
 * word lists. The functions that take a path share no state: each starts its own program and waits
 * for its end. Parsing is plain string search, so it leans on the layout these tools print. A
 * failed pdfinfo or word box run gives a default or empty result, not an exception.
 */
#include "tests/support/testpdf.h"

#include "tests/support/testprocess.h"

#include <cstdlib>
#include <sstream>

namespace testsupport {

// A form feed is white space too, so the page breaks in ReadPdfText's result vanish here and words
// of different pages simply follow one another.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
namespace {

// Decodes in one pass, so "&amp;lt;" becomes "&lt;" and is not decoded again. An ampersand with no
// semicolon after it, and an entity other than the five names, stay as they are.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else
            out += "&" + entity + ";";
        i = end;
    }
    return out;
}

double Attribute(const std::string& tag, const std::string& name)
{
    // The key takes in the opening quote, so strtod starts at the number and stops at the closing
    // quote: xMin="56.8" gives 56.8. A missing attribute gives 0.
    const std::string key = name + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0 : std::strtod(tag.c_str() + at + key.size(), nullptr);
}

}  // namespace

CPdfInfo ReadPdfInfo(const std::string& path)
{
    CPdfInfo info;
    std::string out;
    if (RunProcess({"/usr/bin/pdfinfo", path}, &out) != 0)
        return info;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        auto value = [&](const char* key) -> std::string {
            // The key counts only at the start of the line and with its colon, so a title that
            // contains "Pages:" is not taken for the page count.
            const std::string prefix = std::string(key) + ":";
            if (line.compare(0, prefix.size(), prefix) != 0)
                return std::string();
            const std::size_t start = line.find_first_not_of(' ', prefix.size());
            return start == std::string::npos ? std::string() : line.substr(start);
        };
        if (std::string pages = value("Pages"); !pages.empty())
            info.pages = std::atoi(pages.c_str());
        if (std::string size = value("Page size"); !size.empty()) {
            char* end = nullptr;
            // From "595.28 x 841.89 pts" the width is 595.28, and the number after the x, 841.89,
            // is the height; strtod skips the blank and stops before the unit.
            info.width = std::strtod(size.c_str(), &end);
            const std::size_t x = size.find('x');
            if (x != std::string::npos)
                info.height = std::strtod(size.c_str() + x + 1, nullptr);
        }
        if (std::string title = value("Title"); !title.empty())
            info.title = title;
    }
    return info;
}

std::string ReadPdfText(const std::string& path, int first, int last)
{
    std::vector<std::string> argv = {"/usr/bin/pdftotext", "-enc", "UTF-8"};
    if (first > 0)
        argv.insert(argv.end(), {"-f", std::to_string(first)});
    if (last > 0)
        argv.insert(argv.end(), {"-l", std::to_string(last)});
    argv.insert(argv.end(), {path, "-"});
    std::string out;
    RunProcess(argv, &out);
    return out;
}

std::vector<CPdfWord> ReadPdfWords(const std::string& path, std::vector<CPdfPageBox>* pages)
{
    std::vector<CPdfWord> words;
    std::string out;
    if (RunProcess({"/usr/bin/pdftotext", "-enc", "UTF-8", "-bbox", path, "-"}, &out) != 0)
        return words;
    int page = 0;
    std::size_t at = 0;
    while ((at = out.find('<', at)) != std::string::npos) {
        const std::size_t close = out.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string tag = out.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            // Counted before the page's words are met, so words of the first page get page 1.
            ++page;
            if (pages)
                pages->push_back(CPdfPageBox{Attribute(tag, "width"), Attribute(tag, "height")});
        } else if (tag.rfind("<word ", 0) == 0) {
            const std::size_t end = out.find("</word>", close);
            if (end == std::string::npos)
                break;
            CPdfWord word;
            word.page = page;
            word.xMin = Attribute(tag, "xMin");
            word.yMin = Attribute(tag, "yMin");
            word.xMax = Attribute(tag, "xMax");
            word.yMax = Attribute(tag, "yMax");
            word.text = Unescape(out.substr(close + 1, end - close - 1));
            words.push_back(word);
            // Goes on from the closing tag, so the word's own text is not searched for tags.
            at = end;
            continue;
        }
        at = close + 1;
    }
    return words;
}

std::string RenderPdfPage(const std::string& path, int page, int dpi, const std::string& outputStem)
{
    const std::string number = std::to_string(page);
    // With -singlefile the file name carries no page number, so it is exactly the stem plus
    // ".png".
    if (RunProcess({"/usr/bin/pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), "-f", number, "-l", number,
                    path, outputStem}) != 0)
        return std::string();
    return outputStem + ".png";
}

}  // namespace testsupport
