/*
 * Splits the input into a charset, an attachment name and a body, then runs each HTML mail text
 * step on the body and checks a property of its result. The steps do not feed one another: each
 * starts from the unchanged body, so a failed check points at one step.
 */
#include "fuzz/htmlmailtext_exercise.h"

#include "corestore/texts/HTMLPictureSources.h"
#include "itempanes/HTMLMailText.h"

#include <string>

bool ExerciseHTMLMailText(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // For "utf-8 a b.png", a line break and "<p>", the charset is "utf-8", the name "a b.png" and
    // the body "<p>". Without a line break the body is empty; without a blank the name is.
    const std::size_t line = bytes.find('\n');
    const std::string head = bytes.substr(0, line);
    const std::string body = line == std::string::npos ? std::string() : bytes.substr(line + 1);
    const std::size_t blank = head.find(' ');
    const std::string charset = head.substr(0, blank);
    const std::string name = blank == std::string::npos ? std::string() : head.substr(blank + 1);

    const std::string blocked = htmlmail::BlockExternalReferences(body);
    if (blocked.size() < body.size())
        return false;
    // A body that already holds the prefix is left out, as unblocking may strip that one too and
    // not give the body back.
    if (body.find(htmlmail::kBlockedPrefix) == std::string::npos && htmlmail::RemoveBlockedPrefix(blocked) != body)
        return false;
    std::string declared = body;
    const bool changed = htmlmail::DeclareCharset(declared, charset);
    if (!htmlmail::IsCharsetToken(charset) && (changed || declared != body))
        return false;
    if (!changed && declared != body)
        return false;
    if (changed && htmlmail::DeclareCharset(declared, charset))
        return false;
    std::string pointed = body;
    // The URL carries only the name's length, yet a name such as "att" still occurs in it; the
    // check below skips those names.
    const std::string url = "file:///att/" + std::to_string(name.size());
    htmlmail::PointNameAt(pointed, name, url);
    if (!name.empty() && url.find(name) == std::string::npos &&
        (pointed.find("\"" + name + "\"") != std::string::npos))
        return false;
    // Saving's picture pass: every picture naming a local file gets a bare
    // name, as an inserted picture copied into the attachment folder does.
    std::string saved = htmlmail::RemoveBlockedPrefix(body);
    int visited = 0;
    const bool rewritten = RewriteHtmlPictureSources(saved, [&visited](std::string& src) {
        const std::string path = htmlmail::PictureSourcePath(src);
        if (path.empty())
            return false;
        ++visited;
        src = "picture" + std::to_string(visited) + ".png";
        return true;
    });
    if (rewritten && visited == 0)
        return false;
    // A stored page's pictures: only files inside the page's folder are
    // asked for, and one not taken leaves the page as it was.
    std::string page = body;
    bool outside = false;
    // The callback refuses every file, so the count must stay 0 and the page unchanged.
    const int taken = PointPagePicturesIntoFolder(page, "/usr", [&outside](const std::string& path) {
        outside = outside || path.rfind("/usr/", 0) != 0;
        return false;
    });
    return !outside && taken == 0 && page == body;
}
