/*
 * Rewrites the picture sources of HTML text through a libxml2 tree. One shared routine parses the
 * text, hands each image source to a callback and writes the tree back only if a source was
 * replaced. Two callers supply callbacks: one puts in the paths of matching attachments, the other
 * admits local files inside a given folder and turns them into URLs. The caller's text is assigned
 * at the very end, so an earlier failure leaves it as it was.
 */
#include "corestore/texts/HTMLPictureSources.h"

#include "corestore/texts/TXAttachment.h"
#include "corestore/Raise_p.h"
#include "plaintools/FileSystem.h"
#include "plaintools/StringUtils.h"
#include "wintools/TextHelpers.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cctype>
#include <climits>
#include <filesystem>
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
        // pAfter moves along with each lifted child, which keeps their order: an img holding b and
        // i becomes img, b, i. It takes the returned node because libxml2 may merge a text node
        // into its neighbour and free the one passed in. The outer loop then meets the lifted
        // nodes as siblings and handles their own children.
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
        // xmlGetProp returns a copy that the caller must free, so the text moves into a string
        // before the callback can skip the rest.
        std::string src = reinterpret_cast<const char*>(pSrc);
        xmlFree(pSrc);
        if (!visit(src))
            continue;
        if (xmlSetProp(pImage, reinterpret_cast<const xmlChar*>("src"), reinterpret_cast<const xmlChar*>(src.c_str())))
            bChanged = true;
        else
            corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
    }
    // Without a change the caller's text stays byte for byte, rather than as libxml2 would write
    // it.
    if (!bChanged)
        return false;
    std::unique_ptr<xmlBuffer, BufferFree> pBuffer(xmlBufferCreate());
    if (!pBuffer)
        return false;
    // The doctype is left out of the output, whether the text had one or the parser added its
    // default.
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

namespace {

// The file a page's picture source names, as a full path without links;
// empty for a source that names no local file.
std::string LocalFileOfSource(const std::string& source, const std::filesystem::path& folder)
{
    std::string src = source;
    while (!src.empty() && std::isspace(static_cast<unsigned char>(src.front())))
        src.erase(src.begin());
    while (!src.empty() && std::isspace(static_cast<unsigned char>(src.back())))
        src.pop_back();
    if (src.empty() || src.rfind("//", 0) == 0)
        return {};
    std::string path;
    const std::size_t colon = src.find(':');
    const std::size_t slash = src.find_first_of("/?#");
    // A colon ends a scheme only when it comes before any slash, query or fragment: in a/b:c.png
    // the slash is at 1 and the colon at 3, so the source is a path.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        if (!StartsNoCase(src, "file:"))
            return {};
        path = Url2Path(src);
    } else {
        // The query and fragment are cut before decoding, so an escaped # stays in the name:
        // a%23b.png?x gives a#b.png.
        path = UrlDecode(src.substr(0, src.find_first_of("?#")));
        if (!path.empty() && path.front() != '/')
            path = (folder / path).string();
    }
    // Decoding %00 can put a zero byte in the path, where system calls would stop reading the
    // name.
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    std::error_code error;
    // canonical resolves links and .. parts and fails for a missing file, so the caller can
    // compare the result with its folder as plain text.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error))
        return {};
    return file.string();
}

}  // namespace

int PointPagePicturesIntoFolder(std::string& html, const std::string& folder,
                                const std::function<bool(const std::string& path)>& take)
{
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return 0;
    // The closing slash keeps a neighbour out: for the folder /tmp/page, the file /tmp/page2/a.png
    // does not start with /tmp/page/. The root folder already ends in one.
    const std::string inside = root.string() == "/" ? root.string() : root.string() + "/";
    int taken = 0;
    RewriteHtmlPictureSources(html, [&](std::string& src) {
        const std::string file = LocalFileOfSource(src, root);
        // take is asked last, only about an existing regular file below the folder. It is asked
        // once per image, so two images of one file ask twice and, if accepted, count twice.
        if (file.empty() || file.rfind(inside, 0) != 0 || !take(file))
            return false;
        src = Path2Url(file);
        ++taken;
        return true;
    });
    return taken;
}
