/*
 * Supplies the steps that commands share around a session: settling which data file to use,
 * refusing a change that must not happen, finding the item to change and opening nested files. A
 * path comes first, then a loaded session, because the later helpers look at its root, its items
 * or the streams its load could not read. Refusals go through Fail, which raises, so a caller that
 * gets control back may go on. A badly written time raises CUsageError instead, as the command
 * line itself is wrong.
 */
#include "host/CommandSession.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ElementPropertyManager.h"
#include "foundation/QBXException.h"
#include "host/common/DesktopHoldByte.h"
#include "host/common/KindChange.h"
#include "host/common/LocalTime.h"
#include "platform/fsutil/filetree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace qbxhost {

namespace {

constexpr const char* kSource = "qbx";

}  // namespace

CSession::~CSession()
{
    // An exception leaving a destructor would end the program, so it stops here.
    try {
        m_File.Close();
    } catch (const CQBXException&) {
        // As the document's own close at its end: a close that fails
        // changes nothing more.
    }
    // Asked only after the close, since that is when the backup is made.
    if (const std::string& failure = GetSaveLoad().GetBackupFailure(); !failure.empty())
        std::fprintf(stderr, "qbx: %s\n", EscapeControls(failure).c_str());
}

void Fail(const std::string& text)
{
    // Must not come back: Fail is declared noreturn, and callers use what they checked without
    // another test.
    CQBXException::RaiseError(text.c_str(), nullptr, kSource, -1);
}

bool Exists(const std::string& path)
{
    // Follows links, so a link to nothing counts as missing; a folder counts as present.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void RefuseWhileOpenInDesktop(const std::string& path)
{
    if (const std::string refusal = DesktopHoldRefusal(path); !refusal.empty())
        Fail(refusal);
}

std::string ResolveDataFile(const std::string& given, DefaultFile mode)
{
    // Normalized by its text alone, without looking at the disk: "../b/data" given in /home/a
    // becomes /home/b/data. A given path is never created, whatever the mode.
    if (!given.empty())
        return std::filesystem::absolute(given).lexically_normal().string();
    std::string path = GetDefaultDataFile();
    if (mode == DefaultFile::CreateWhenMissing && !Exists(path)) {
        if (int error = fsutil::MakeFolders(std::filesystem::path(path).parent_path().string()))
            throw std::filesystem::filesystem_error("cannot make the data file's folder",
                                                    std::filesystem::path(path).parent_path(),
                                                    std::error_code(error, std::generic_category()));
        // The session ends with this block, so the new file is closed before the caller opens it
        // by the returned path.
        CSession session(path, CDataFileDocument::Access::Edit);
        session.Create();
    }
    return path;
}

std::string Shown(const std::string& text, Output output, LineBreaks breaks)
{
    return output == Output::Raw ? text : EscapeControls(text, breaks);
}

std::string UnreadStreamText(const CSaveLoad::UnreadStream& stream)
{
    return "its stream \"" + stream.m_Name + "\" cannot be read" + (stream.m_Why.empty() ? "" : " (" + stream.m_Why + ")");
}

void WriteOverUnread(CSession& session, const std::string& path, const CElementPropertyManager& manager,
                     const std::string& what, bool bConvert)
{
    for (const CSaveLoad::UnreadStream& stream : session.GetSaveLoad().GetUnreadStreams()) {
        // Matches by prefix: for a manager's stream "AB", an unread "AB2" counts too.
        if (stream.m_Name.rfind(manager.GetStreamName(), 0) != 0)
            continue;
        const std::string damage = "The data file " + path + " is damaged: " + UnreadStreamText(stream);
        if (!bConvert)
            Fail(damage + "; " + what + " (--convert writes over it once a copy of the file is kept beside it)");
        // The copy must exist before the caller writes its records; without one the command stops
        // with the file untouched.
        const std::string copy = CSaveLoad::CopyAside(path);
        if (copy.empty())
            Fail(damage + ", and no copy of the file could be kept beside it; nothing was changed");
        std::fprintf(stderr, "qbx: %s; a copy of the file is kept in %s\n", EscapeControls(damage).c_str(),
                     EscapeControls(copy).c_str());
        // One copy holds the whole file, so further unread streams need none.
        return;
    }
}

void DeclareConvert(CLI::App& app, bool& bConvert)
{
    // The parser keeps the reference and sets it while reading the command line, so the variable
    // must live until then.
    app.add_flag("--convert", bConvert,
                 "convert an older file, or repair a damaged one, first (a copy of it is kept beside it)");
}

COleDateTime ParseLocalTime(const std::string& text, const std::string& what)
{
    std::string why;
    if (const std::optional<COleDateTime> t = ReadLocalTime(text, why))
        return *t;
    // Joined without a separator.
    throw CUsageError(what + why);
}

void CheckRoomBelow(const CElement& parent, const std::string& parentName, const CNode* pItem)
{
    if (std::string why = qbxhost::WhyNoRoomBelow(parent, parentName, pItem); !why.empty())
        Fail(why);
}

CElement* FindChangeable(CSession& session, const std::string& path, const std::string& text)
{
    if (session.GetRoot()->IsFileReadOnly())
        Fail("The data file " + path + " is open read-only");
    // Never null: Find raises for a malformed or unknown identifier.
    CElement* pItem = session.Find(text);
    if (pItem == session.GetRoot())
        Fail("The data file's own item " + text + " cannot be changed so");
    return pItem;
}

void RefuseToWriteOver(const std::string& dataFile, const std::string& out)
{
    std::error_code error;
    // Compares the files themselves, not their spelling, so a link or another path to the data
    // file is caught. An output that does not exist yet gives false and passes.
    if (std::filesystem::equivalent(dataFile, out, error))
        Fail("Cannot write " + out + ": it is the data file " + dataFile + " itself");
}

void OpenNestedFiles(CSession& session)
{
    // Gathered first and loaded afterwards, so the tree does not grow while it is being walked.
    std::vector<CFileNode*> closed;
    CElement::TraverseElements(session.GetRoot(), [&closed, &session](CElement* pItem) {
        auto* pFile = dynamic_cast<CFileNode*>(pItem);
        if (pFile && pFile != session.GetRoot() && !pFile->IsOpen())
            closed.push_back(pFile);
        return true;
    });
    // The list grows inside the loop, so it goes by index; push_back could invalidate iterators.
    // With A and B closed at first and C inside A, opening A makes the list A, B, C, and C is
    // opened last.
    for (std::size_t i = 0; i < closed.size(); ++i) {
        CFileNode* pFile = closed[i];
        std::string path;
        pFile->GetPath(path);
        if (!session.GetDocument().GetSaveLoadManager().LoadFile(pFile, path.c_str(), false, false, nullptr, false))
            Fail("Cannot open the nested data file " + path);
        // The files nested in this one.
        CElement::TraverseElements(pFile, [&closed, pFile](CElement* pItem) {
            auto* pNested = dynamic_cast<CFileNode*>(pItem);
            if (pNested && pNested != pFile && !pNested->IsOpen())
                closed.push_back(pNested);
            return true;
        });
    }
}

}  // namespace qbxhost
