// The body of the HTML reader's fuzz target, shared with the ordinary test
// that replays the corpus. Any bytes are read as HTML (nothing is fetched);
// the document must hold together and give RTF and HTML that read back.
#pragma once

#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace htmlfuzz {

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    std::string html(reinterpret_cast<const char*>(data), size);
    ter::CDocument doc;
    std::size_t resolved = 0;
    ter::ReadHtml(html, doc, [&](const std::string&, ter::SHtmlImage&) {
        ++resolved;
        return false;
    });
    std::size_t counted = 0;
    for (const ter::CParagraph& para : doc.m_vParas)
        counted += para.GetLength() + 1;
    if (counted != doc.GetLength() + 1)
        return false;
    std::string rtf = ter::WriteRtf(doc);
    ter::CDocument back;
    if (!ter::ReadRtf(rtf, back) || back.GetPlainText() != doc.GetPlainText())
        return false;
    std::string page = ter::WriteHtml(doc);
    ter::CDocument again;
    ter::ReadHtml(page, again);
    return again.GetLength() <= page.size();
}

}  // namespace htmlfuzz
