#include "foundation/HTML2Text.h"

#include "platform/wintypes/codepage.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <deque>
#include <memory>
#include <mutex>
#include <strings.h>
#include <vector>

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

constexpr bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Breadth-first, level by level in document order.
xmlNode* FindBody(xmlNode* root)
{
    std::deque<xmlNode*> queue{root};
    while (!queue.empty()) {
        xmlNode* node = queue.front();
        queue.pop_front();
        if (::strcasecmp(reinterpret_cast<const char*>(node->name), "body") == 0)
            return node;
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                queue.push_back(child);
        }
    }
    return nullptr;
}

void AppendPiece(const xmlNode* node, std::string& text)
{
    if ((node->type != XML_TEXT_NODE && node->type != XML_ELEMENT_NODE) || !node->content)
        return;
    std::string_view piece(reinterpret_cast<const char*>(node->content));
    while (!piece.empty() && IsSpace(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsSpace(piece.back()))
        piece.remove_suffix(1);
    if (piece.empty())
        return;
    text += piece;
    text += ' ';
}

// The node, its children, then its following siblings, each in turn; kept
// off the call stack so that the depth of a page costs no stack.
void Collect(xmlNode* start, std::string& text)
{
    std::vector<xmlNode*> after;
    xmlNode* node = start;
    while (node) {
        AppendPiece(node, text);
        if (node->children) {
            if (node->next)
                after.push_back(node->next);
            node = node->children;
        } else if (node->next) {
            node = node->next;
        } else if (!after.empty()) {
            node = after.back();
            after.pop_back();
        } else {
            node = nullptr;
        }
    }
}

}  // namespace

bool HTML2Text(std::string_view html, std::string& text)
{
    // The parser is told the text is UTF-8: left to itself it would follow a
    // page's own charset declaration and read our UTF-8 as that charset.
    const std::string utf8 = StoredBytesToUtf8(html.substr(0, html.find('\0')));
    if (utf8.size() < INT_MAX) {
        static std::once_flag initialised;
        std::call_once(initialised, xmlInitParser);
        std::unique_ptr<xmlDoc, DocFree> doc(htmlReadDoc(reinterpret_cast<const xmlChar*>(utf8.c_str()), nullptr,
                                                         "UTF-8",
                                                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
        if (doc) {
            if (xmlNode* root = xmlDocGetRootElement(doc.get())) {
                xmlNode* body = FindBody(root);
                Collect(body ? body : root, text);
            }
        }
    }
    return !text.empty();
}
