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
