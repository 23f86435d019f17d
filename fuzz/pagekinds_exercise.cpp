#include "fuzz/pagekinds_exercise.h"
#include "fuzz/memory_stream.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/texts/HTMLPictureSources.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "platform/com/com.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads the record into the item; false when it does not read.
template <class T>
bool Read(T& item, CSaveLoad& file, const BYTE* data, std::size_t size)
{
    CQBXStreamHelper in(&file, StreamOf(data, size));
    in.SetStreamVersion(1104);
    try {
        item.LoadContent(in);
    } catch (const CQBXException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

template <class T>
std::vector<BYTE> Write(T& item, CSaveLoad& file)
{
    CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
    out.SetStreamVersion(1104);
    item.SaveContent(out);
    return BytesOf(out.GetStream());
}

// A record that reads writes bytes that read and write the same again.
template <class T>
bool ReadsBack(const BYTE* data, std::size_t size)
{
    CSaveLoad file(nullptr, nullptr, false, true);
    T item;
    if (!Read(item, file, data, size))
        return true;
    const std::vector<BYTE> first = Write(item, file);
    // The same item reads it back, as a file's item does: its files lie in
    // a folder named by its identifier.
    T back(item.GetID());
    if (!Read(back, file, first.data(), first.size()))
        return false;
    return Write(back, file) == first;
}

}  // namespace

bool ExercisePageKindRecord(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    switch (data[0] % 4) {
    case 0: return ReadsBack<CHTMLNoteNode>(data + 1, size - 1);
    case 1: return ReadsBack<CWebPageNode>(data + 1, size - 1);
    case 2: return ReadsBack<CReportNode>(data + 1, size - 1);
    default: return ReadsBack<COleNode>(data + 1, size - 1);
    }
}

bool ExerciseHtmlPictureSources(const std::uint8_t* data, std::size_t size)
{
    static const char* const kPaths[] = {"/objects/a.png", "/objects/Photo B.gif"};
    CTXAttachments objects;
    for (int i = 0; i < 2; ++i)
        objects.Add(new CTXPictureAttachment(nullptr, i + 1, kPaths[i]));
    std::string html(reinterpret_cast<const char*>(data), size);
    if (!ExpandHtmlPictureSources(html, objects))
        return true;
    // The markup's writer may escape the blank.
    return html.find("/objects/a.png") != std::string::npos || html.find("/objects/Photo B.gif") != std::string::npos ||
           html.find("/objects/Photo%20B.gif") != std::string::npos;
}
