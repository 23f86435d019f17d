/*
 * Keeps the current help topic as the whole content of one file: setting a topic reads it and
 * replaces it when the text differs, and showing help reads it again. No copy stays in memory, so
 * a topic set by another process is picked up.
 */
#include "plaintools/HelpContext.h"

#include "plaintools/FileSystem_p.h"

#include "platform/ui/opener.h"
#include "platform/xdg/xdgdirs.h"

#include <memory>

namespace {

constexpr size_t kMaxTopicBytes = 1023;
constexpr char kHelpSite[] = "https://www.brelmont.com";

bool TopicFile(std::string& path)
{
    try {
        path = xdg::GetPrivateTempFolder() + "/help-topic";
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ReadTopic()
{
    std::string path;
    if (!TopicFile(path))
        return std::string();
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0)
        return std::string();
    // As long as the longest topic SetHelpContext writes, so its comparison sees the whole text.
    char buffer[kMaxTopicBytes];
    size_t length = 0;
    file->ReadAt(0, buffer, sizeof buffer, &length);
    return std::string(buffer, length);
}

// Replaced whole, so another process reads a whole topic.
void WriteTopic(const std::string& topic)
{
    std::string path;
    if (!TopicFile(path))
        return;
    fsutil::ReplaceFile(path, topic);
}

}  // namespace

std::string GetHelpSiteAddress()
{
    return kHelpSite;
}

void SetHelpContext(const char* topic)
{
    std::string text = topic ? topic : "";
    if (text.size() > kMaxTopicBytes) {
        // text[cut] is the first byte dropped; while it continues a character, the cut moves back.
        // A three-byte character starting at 1022 gives a cut of 1022.
        size_t cut = kMaxTopicBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    // The Selector sets its topic at every focus: an unchanged topic is not
    // written again.
    if (ReadTopic() != text)
        WriteTopic(text);
}

void ShowHelp(const char* address)
{
    if (address)
        ui::GetOpener().Open(address);
}

void ShowHelp()
{
    std::string topic = ReadTopic();
    ShowHelp(topic.empty() ? (GetHelpSiteAddress() + "/software/help.html").c_str() : topic.c_str());
}
