// Points the pictures of an HTML text at the files of the text's embedded
// objects: each IMG whose source (decoded, without a leading "about:" or
// "file://") names an object's original file, by its file name and
// without regard to letter case, gets that object's full path as its
// source. The page is parsed by libxml2 with the network off; nothing in
// it is fetched or run. Any thread.
#pragma once

#include <functional>
#include <string>

class CTXAttachments;

// Hands the source of every IMG of an HTML text, in document order, to
// visit, which may change it and answers whether it did. True when at
// least one source was set; the HTML is then the whole document's markup
// again. Parsed by libxml2 with the network off.
bool RewriteHtmlPictureSources(std::string& html, const std::function<bool(std::string& src)>& visit);

// True when at least one source was set; the HTML is then the whole
// document's markup again.
bool ExpandHtmlPictureSources(std::string& html, const CTXAttachments& objects);

// Hands every IMG source of a page that names a file inside the page's own
// folder or below it (a relative path or a file address; symbolic links
// resolved) to take, with the file's full path; a source taken becomes that
// file's address. Sources elsewhere (another folder, the network, data)
// are left as they are and nothing is asked of them. The number of sources
// taken; the HTML is the whole document's markup again when above 0.
int PointPagePicturesIntoFolder(std::string& html, const std::string& folder,
                                const std::function<bool(const std::string& path)>& take);
