// HTML in and out of the editor library's document. Reading uses libxml2's
// HTML parser, which fetches nothing: pictures come only from data: URLs or
// from what the caller's resolver hands over. Writing gives a UTF-8 page
// whose pictures the caller's sink stores. Any input gives a document
// (best effort), never a crash; nesting deeper than a limit is dropped.
// Any thread, one document at a time.
#pragma once

#include "platform/ter/terdocument.h"

#include <functional>
#include <string>
#include <string_view>

namespace ter {

struct SHtmlImage {
    std::string sBytes;          // the picture file's bytes
    std::string sFilePath;       // where the caller stored it; empty when nowhere
};

// Gives the picture of an img's src (after data: URLs, which the reader
// decodes itself): false leaves the picture out (its alt text stays).
using HtmlImageResolver = std::function<bool(const std::string& src, SHtmlImage& image)>;

// Hands a picture or object of the document to the caller, who stores it
// and gives the src that the page refers to it by; an empty src leaves the
// picture out of the page.
using HtmlPictureSink = std::function<std::string(const CEmbeddedObject& object)>;

// True when the bytes look like an HTML page or fragment (the first thing
// in them is a tag).
bool LooksLikeHtml(std::string_view bytes);

// Replaces the document by the page's content. Bytes that are valid UTF-8
// are read as such unless the page names its character set; others as
// Windows-1252. Data-URL pictures (PNG, JPEG, BMP) become pictures; a data
// image may be given to the resolver as well (src "data:") to be stored,
// which sets its file path. Hyperlinks become HYPERLINK fields, tables
// tables, list items paragraphs with their label.
void ReadHtml(std::string_view html, CDocument& doc, const HtmlImageResolver& resolver = nullptr);

// The document as an HTML page.
std::string WriteHtml(const CDocument& doc, const HtmlPictureSink& sink = nullptr);

// Picture bytes: the format by the signature (None when not a picture the
// model keeps), and the size in pixels when the bytes tell it.
EPictFormat DetectPictureFormat(std::string_view bytes);
bool GetPictureSize(EPictFormat format, std::string_view bytes, int& width, int& height);
// A picture of file bytes (a BMP file loses its file header); false when the
// bytes are not a picture the model keeps.
bool MakePicture(std::string_view fileBytes, CPicture& pict);
// The bytes a picture would have as a file of its kind (a DIB gets its
// file header back), and the file name extension (".png", ".jpg", ".bmp",
// ".wmf", ".emf"); false for a format without a file form.
bool GetPictureFile(const CPicture& pict, std::string& bytes, std::string& extension);

}  // namespace ter
