#include "corestore/texts/HTMLPictureSources.h"

#include "corestore/texts/TXAttachment.h"
#include "corestore/Raise_p.h"
#include "plaintools/FileSystem.h"
#include "plaintools/StringUtils.h"
#include "wintools/TextHelpers.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

constexpr char kSource[] = "MsgData";

struct DocFree {
    void operator()(xmlDoc* pDoc) const { xmlFreeDoc(pDoc); }
};
struct BufferFree {
    void operator()(xmlBuffer* pBuffer) const { xmlBufferFree(pBuffer); }
};

void CollectImages(xmlNode* pNode, std::vector<xmlNode*>& out)
{
    for (xmlNode* p = pNode; p; p = p->next) {
        if (p->type == XML_ELEMENT_NODE && p->name && EqualsNoCase(reinterpret_cast<const char*>(p->name), "img"))
            out.push_back(p);
        if (p->children)
            CollectImages(p->children, out);
    }
}

// The writer writes an element that HTML keeps empty (img, br...) without
// what a recovering parse hung below it: that markup follows it instead.
void LiftChildrenOfEmptyElements(xmlNode* pNode)
{
    for (xmlNode* p = pNode; p; p = p->next) {
        if (!p->children)
            continue;
        const htmlElemDesc* pInfo =
            p->type == XML_ELEMENT_NODE && p->name ? htmlTagLookup(p->name) : nullptr;
        if (!pInfo || !pInfo->empty) {
            LiftChildrenOfEmptyElements(p->children);
            continue;
        }
        xmlNode* pAfter = p;
        for (xmlNode* pChild = p->children; pChild;) {
            xmlNode* pNext = pChild->next;
            xmlUnlinkNode(pChild);
            pAfter = xmlAddNextSibling(pAfter, pChild);
            pChild = pNext;
        }
    }
}

bool StartsNoCase(const std::string& text, const char* pPrefix)
{
    const std::string prefix = pPrefix;
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool RewriteHtmlPictureSources(std::string& html, const std::function<bool(std::string& src)>& visit)
{
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> pDoc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
    if (!pDoc) {
        corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
        return false;
    }
    // A recovering parse can leave more than one node at the top (markup
    // after the first element stands beside it): all of them are searched
    // and written back.
    LiftChildrenOfEmptyElements(pDoc->children);
    std::vector<xmlNode*> images;
    CollectImages(pDoc->children, images);
    bool bChanged = false;
    for (xmlNode* pImage : images) {
        xmlChar* pSrc = xmlGetProp(pImage, reinterpret_cast<const xmlChar*>("src"));
        if (!pSrc)
            continue;
        std::string src = reinterpret_cast<const char*>(pSrc);
        xmlFree(pSrc);
        if (!visit(src))
            continue;
        if (xmlSetProp(pImage, reinterpret_cast<const xmlChar*>("src"), reinterpret_cast<const xmlChar*>(src.c_str())))
            bChanged = true;
        else
            corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
    }
    if (!bChanged)
        return false;
    std::unique_ptr<xmlBuffer, BufferFree> pBuffer(xmlBufferCreate());
    if (!pBuffer)
        return false;
    for (xmlNode* pTop = pDoc->children; pTop; pTop = pTop->next) {
        if (pTop->type != XML_DTD_NODE && htmlNodeDump(pBuffer.get(), pDoc.get(), pTop) < 0)
            return false;
    }
    html.assign(reinterpret_cast<const char*>(xmlBufferContent(pBuffer.get())),
                static_cast<std::size_t>(xmlBufferLength(pBuffer.get())));
    return true;
}

bool ExpandHtmlPictureSources(std::string& html, const CTXAttachments& objects)
{
    return RewriteHtmlPictureSources(html, [&objects](std::string& source) {
        std::string src = UrlDecode(UlrCanonize(source));
        if (StartsNoCase(src, "about:"))
            src = src.substr(6);
        else if (StartsNoCase(src, "file://"))
            src = src.substr(7);
        if (src.empty())
            return false;
        const int nObject = objects.FindFilename(FileSystem::ExtractFile(src));
        if (nObject < 0) {
            corestore::Assert("-1 < nAttach", kSource, __LINE__);
            return false;
        }
        const std::string path = objects.GetAt(nObject)->GetFilePath();
        if (path.empty()) {
            corestore::Assert("0 < csFilePath.GetLength()", kSource, __LINE__);
            return false;
        }
        source = path;
        return true;
    });
}
