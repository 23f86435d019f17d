// The commands of qbx, the command-line face: data files made, listed, added
// to, shown, checked and imported from the previous generation without a
// window. Each command declares its
// arguments beside its code, opens the data file into a document of its own,
// does its work and closes the file again; results go to the standard
// output, failures are raised (CQBXException) for the command line to print.
#include "host/CommandLine.h"
#include "host/DataFilePath.h"
#include "host/PasswordSource.h"
#include "host/TerminalText.h"

#include "components/converter/LegacyImport.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/UserRequestMgr.h"
#include "corestore/remote/RemoteFile.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/mail/Message.h"
#include "corestore/search/Search.h"
#include "corestore/tree/NodeVector.h"
#include "foundation/QBXException.h"
#include "host/common/HostOptions.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/ProgramInfo.h"
#include "plaintools/StringUtils.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/registry/registry.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/codepage.h"
#include "platform/xdg/xdgdirs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <span>
#include <string_view>
#include <vector>
#include <sys/stat.h>

namespace qbxhost {

namespace {

constexpr const char* kSource = "qbx";

[[noreturn]] void Fail(const std::string& text)
{
    CQBXException::RaiseError(text.c_str(), nullptr, kSource, -1);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Whether a command may rewrite an older or damaged file whole.
enum class Rewriting { Refused, Allowed };

// One data file opened into the root of a document of its own, with the
// host's messages for what goes wrong.
class CSession {
public:
    CSession(const std::string& path, CDataFileDocument::Access access)
        : m_Path(path), m_File(&m_Options, access, CDataFileDocument::Reports::ToCaller)
    {
    }

    // Raises with the sentence that says what is wrong. An older or damaged
    // file is rewritten only when the user asked for it.
    void Load(Rewriting rewriting = Rewriting::Refused)
    {
        if (std::string why; !LoadUnlessTreeLost(why, rewriting))
            Fail("The data file " + m_Path + " is damaged: its item tree (\"TREE\") cannot be read (" + why +
                 "): qbx check " + m_Path + " tells what its node streams still hold");
    }
    // As Load, but false, with why, when the file's item tree cannot be
    // read; every other failure is raised.
    bool LoadUnlessTreeLost(std::string& why, Rewriting rewriting = Rewriting::Refused)
    {
        try {
            Open(rewriting);
            return true;
        } catch (const CQBXException& e) {
            if (!GetSaveLoad().IsTreeUnreadable())
                throw;
            why = e.GetDescription();
        } catch (const std::exception& e) {
            if (!GetSaveLoad().IsTreeUnreadable())
                throw;
            why = e.what();
        }
        return false;
    }
    void Create()
    {
        HRESULT hr = m_File.Create(m_Path);
        if (hr == STG_E_FILEALREADYEXISTS)
            Fail("A file exists already at " + m_Path);
        if (FAILED(hr))
            Fail("Cannot create the data file " + m_Path);
    }

private:
    void Open(Rewriting rewriting)
    {
        if (m_File.Open(m_Path, rewriting == Rewriting::Allowed ? CDataFileDocument::Questions::DontAsk
                                                                : CDataFileDocument::Questions::Refuse))
            return;
        std::string text = m_File.GetFailureText();
        if (m_File.GetFailure() == CSaveLoad::Failure::NeedsConversion ||
            m_File.GetFailure() == CSaveLoad::Failure::NeedsRepair)
            text += ". Run the command again with --convert to rewrite it (a copy of it is kept beside it first)";
        Fail(text);
    }

public:
    void Save()
    {
        if (FAILED(m_File.Save()))
            Fail("Cannot save the data file " + m_Path);
    }
    CElement* Find(const std::string& text)
    {
        CQBXID id;
        if (!id.SetIDString(text))
            Fail("Not an identifier: " + text);
        CElement* pElement = m_File.Find(id);
        if (!pElement)
            Fail("No item " + text + " in " + m_Path);
        return pElement;
    }

    CQBX& GetDocument() { return m_File.GetDocument(); }
    CFileNode* GetRoot() { return m_File.GetFileItem(); }
    const std::string& GetPath() const { return m_Path; }
    CSaveLoad& GetSaveLoad() { return m_File.GetSaveLoad(); }
    CDataFileDocument& GetFile() { return m_File; }

private:
    std::string m_Path;
    CHostOptions m_Options;
    CDataFileDocument m_File;
};

}  // namespace

std::string ResolveDataFile(const std::string& given, DefaultFile mode)
{
    if (!given.empty())
        return std::filesystem::absolute(given).lexically_normal().string();
    std::string path = GetDefaultDataFile();
    if (mode == DefaultFile::CreateWhenMissing && !Exists(path)) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        CSession session(path, CDataFileDocument::Access::Edit);
        session.Create();
    }
    return path;
}

namespace {

// A text of the data file as the user asked for it: byte for byte, or with
// its control characters escaped.
enum class Output { Escaped, Raw };

std::string Shown(const std::string& text, Output output, LineBreaks breaks = LineBreaks::Escape)
{
    return output == Output::Raw ? text : EscapeControls(text, breaks);
}

// A stream of the managers that the load could not read, for the user.
std::string UnreadStreamText(const CSaveLoad::UnreadStream& stream)
{
    return "its stream \"" + stream.m_Name + "\" cannot be read" + (stream.m_Why.empty() ? "" : " (" + stream.m_Why + ")");
}

// Before a command writes a manager's records over its stream that did not
// read: refused (what says what stays), or with --convert done once a copy
// of the file is kept beside it.
void WriteOverUnread(CSession& session, const std::string& path, const CElementPropertyManager& manager,
                     const std::string& what, bool bConvert)
{
    for (const CSaveLoad::UnreadStream& stream : session.GetSaveLoad().GetUnreadStreams()) {
        if (stream.m_Name.rfind(manager.GetStreamName(), 0) != 0)
            continue;
        const std::string damage = "The data file " + path + " is damaged: " + UnreadStreamText(stream);
        if (!bConvert)
            Fail(damage + "; " + what + " (--convert writes over it once a copy of the file is kept beside it)");
        const std::string copy = CSaveLoad::CopyAside(path);
        if (copy.empty())
            Fail(damage + ", and no copy of the file could be kept beside it; nothing was changed");
        std::fprintf(stderr, "qbx: %s; a copy of the file is kept in %s\n", EscapeControls(damage).c_str(),
                     EscapeControls(copy).c_str());
        return;
    }
}

void PrintItemLine(std::FILE* out, const CElement& item, int level, const CFileNode* pRoot, Output output)
{
    std::string kind = &item == pRoot ? std::string("File") : item.NodeTypeName();
    CQBXID id = &item == pRoot ? pRoot->GetInternalFileID() : item.GetID();
    // A record shows the caption its database gives its row.
    const std::string caption =
        item.GetNodeType() == NT_DB_RECORD ? item.GetTextForDisplayCaption(false) : item.GetCaption();
    std::fprintf(out, "%*s%s %s %s\n", level * 2, "", kind.c_str(), id.GetIDString().c_str(),
                 Shown(caption, output).c_str());
}

void PrintItem(std::FILE* out, const CElement& item, int level, const CFileNode* pRoot, Output output)
{
    PrintItemLine(out, item, level, pRoot, output);
    for (int i = 0; i < item.GetChildrenCount(0); ++i) {
        if (auto* pChild = dynamic_cast<const CElement*>(item.GetNode(i, 0)))
            PrintItem(out, *pChild, level + 1, pRoot, output);
    }
}

class CInfoCommand : public CCommand {
public:
    void Declare(CCommandLine&) override {}
    int Run() override
    {
        std::printf("%s (qbx), version %s\n", GetProgramCaption(), GetProductVersion().c_str());
        std::printf("Settings folder:  %s\n", xdg::GetSettingsFolder().c_str());
        std::printf("Data folder:      %s\n", GetProgramSettingsDirectory().c_str());
        std::printf("Temporary folder: %s\n", xdg::GetPrivateTempFolder().c_str());
        std::printf("Log file:         %s\n", logbook::GetLogFilePath().c_str());
        std::printf("Registry store:   %s\n", registry::GetStorePath().c_str());
        return kExitDone;
    }
};

const CCommandDeclaration kInfo {{"info", "tell what this program is and where it keeps its files (the default)",
                                  "qbx info", MakeCommand<CInfoCommand>}};

class CNewCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File, CCommandLine::FileArgument::Required); }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Edit);
        session.Create();
        std::printf("%s %s\n", EscapeControls(path).c_str(),
                    session.GetRoot()->GetInternalFileID().GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File;
};

const CCommandDeclaration kNew {{"new", "create a data file and print its path and identifier",
                                 "qbx new ~/notes.wd3", MakeCommand<CNewCommand>}};

// Lists the entries of every folder link of the data file one level deep
// (their subfolders are shown, not opened); nothing of it is saved.
void ListFolderLinks(CElement& root)
{
    std::vector<CFolderLinkNode*> links;
    std::vector<CElement*> pending {&root};
    while (!pending.empty()) {
        CElement* pItem = pending.back();
        pending.pop_back();
        if (auto* pLink = dynamic_cast<CFolderLinkNode*>(pItem)) {
            links.push_back(pLink);
            continue;
        }
        for (int i = 0; i < pItem->GetChildrenCount(0); ++i) {
            if (auto* pChild = dynamic_cast<CElement*>(pItem->GetNode(i, 0)))
                pending.push_back(pChild);
        }
    }
    for (CFolderLinkNode* pLink : links)
        pLink->OnExpand(nullptr, nullptr);
}

class CTreeCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareRaw(m_bRaw);
    }
    int Run() override
    {
        CSession session(ResolveDataFile(m_File, DefaultFile::CreateWhenMissing), CDataFileDocument::Access::Inspect);
        session.Load();
        ListFolderLinks(*session.GetRoot());
        PrintItem(stdout, *session.GetRoot(), 0, session.GetRoot(), m_bRaw ? Output::Raw : Output::Escaped);
        return kExitDone;
    }

private:
    std::string m_File;
    bool m_bRaw = false;
};

const CCommandDeclaration kTree {{"tree", "list the items indented: kind, identifier and caption",
                                  "qbx tree ~/notes.wd3", MakeCommand<CTreeCommand>}};

class CSearchCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        app.add_flag("--phrase", m_bPhrase, "search for the query as one phrase, not in the query language");
        app.add_flag("--case", m_bCase, "match letter case");
        app.add_flag("--words", m_bWords, "match whole words only");
        line.DeclareRaw(m_bRaw);
        app.add_option("QUERY", m_Query, "what to search for")->required();
        line.DeclareDataFile(m_File);
    }
    int Run() override
    {
        CSession session(ResolveDataFile(m_File, DefaultFile::Use), CDataFileDocument::Access::Inspect);
        session.Load();
        CSearchOptions options;
        options.m_eSearchType = m_bPhrase ? CSearchOptions::stPhrase : CSearchOptions::stQuery;
        options.m_bCaseSensitive = m_bCase;
        options.m_bWholeWordsOnly = m_bWords;
        options.m_sKey = m_Query;
        CSearch search;
        CDataFileDocument& file = session.GetFile();
        CElement* pRoot = session.GetRoot();
        search.SetResolver([&file, pRoot](const CQBXID& id) { return id == pRoot->GetID() ? pRoot : file.Find(id); });
        if (!search.StartSearch(session.GetRoot(), options, true)) {
            int error = search.GetKeyError();
            Fail(std::string("The query does not parse (error ") + std::to_string(error) +
                 "): " + DescribeQueryError(error));
        }
        search.RunSearch();
        std::vector<CQBXID> found;
        search.GetSearchResult(found);
        for (const CQBXID& id : found) {
            if (const CElement* pItem = id == pRoot->GetID() ? pRoot : file.Find(id))
                PrintItemLine(stdout, *pItem, 0, session.GetRoot(), m_bRaw ? Output::Raw : Output::Escaped);
        }
        return kExitDone;
    }

private:
    std::string m_Query, m_File;
    bool m_bPhrase = false, m_bCase = false, m_bWords = false, m_bRaw = false;
};

const CCommandDeclaration kSearch {{"search", "search the whole data file and list the matching items as tree does",
                                    "qbx search 'roses OR tulips' ~/notes.wd3", MakeCommand<CSearchCommand>}};

// "--convert", for the commands that change a file: an older or damaged one
// is rewritten first only when it is given.
void DeclareConvert(CLI::App& app, bool& bConvert)
{
    app.add_flag("--convert", bConvert,
                 "convert an older file, or repair a damaged one, first (a copy of it is kept beside it)");
}

// A local time written "YYYY-MM-DD HH:MM"; raises CUsageError naming the
// option for anything else.
COleDateTime ParseLocalTime(const std::string& text, const std::string& what)
{
    int y = 0, m = 0, d = 0, hour = 0, minute = 0;
    char end = 0;
    if (text.size() != 16 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &m, &d, &hour, &minute, &end) != 5)
        throw CUsageError(what + " takes a time as YYYY-MM-DD HH:MM, not '" + text + "'");
    COleDateTime t(y, m, d, hour, minute, 0);
    if (t.GetStatus() != COleDateTime::valid)
        throw CUsageError(what + ": there is no such time as " + text);
    return t;
}

// The kinds of item that add makes, as the command line names them.
struct CAddableKind {
    const char* name;
    NODETYPE type;
};
constexpr CAddableKind kAddableKinds[] = {{"topic", NT_TOPIC},       {"note", NT_NOTE},           {"database", NT_DATABASE},
                                          {"form", NT_FORM},         {"attachment", NT_ATTACHMENT}, {"image", NT_IMAGE},
                                          {"filelink", NT_FILE_LINK}, {"task", NT_CALENDAR_TASK},
                                          {"folderlink", NT_FOLDER_LINK}, {"filemanager", NT_FILE_MANAGER},
                                          {"datafile", NT_FILE}};

// A --kind option over a table of kinds: the kinds listed once, in its type name, and a kind the
// table lacks named in the user's words ("Items of kind 'x' " + refusal).
CLI::Option* DeclareKindOption(CLI::App& app, std::string& kind, std::span<const CAddableKind> kinds,
                               const std::string& description, const std::string& refusal)
{
    std::string names;
    for (const CAddableKind& each : kinds)
        names += std::string(names.empty() ? "" : ",") + each.name;
    auto known = CLI::Validator(
        [kinds, refusal](std::string& text) {
            for (const CAddableKind& each : kinds) {
                if (text == each.name)
                    return std::string();
            }
            return text.empty() ? std::string("a kind is needed") : "Items of kind '" + text + "' " + refusal;
        },
        "", "");
    return app.add_option("-k,--kind", kind, description)->type_name("{" + names + "}")->required()->check(known);
}

// Whether --file names a file on an FTP or HTTP server.
bool IsRemoteUrl(const std::string& path)
{
    for (const char* scheme : {"ftp://", "ftps://", "http://", "https://"}) {
        if (path.rfind(scheme, 0) == 0)
            return true;
    }
    return false;
}

// The document's credentials request answered from the terminal (unechoed)
// or --password-fd: the user name stays as the URL gave it.
class CTerminalCredentials final : public CRemoteFileUserRequestClient {
public:
    explicit CTerminalCredentials(std::string shown) : m_Shown(std::move(shown)) {}
    bool ConfirmAuthentication(std::string& user, bool&, std::string& password) override
    {
        return ReadPassword("Password for " + user + " at " + m_Shown + ":", password);
    }

private:
    std::string m_Shown;
};

// Takes the URL into the remote file and answers it as shown, without its
// credentials. A user named before an '@' without a password is asked for
// one through the document's request manager.
std::string PrepareRemote(CRemoteFile& remote, const std::string& url, CQBX& doc)
{
    if (!remote.ParseUrl(url))
        Fail("The URL is not an ftp, ftps, http or https one");
    std::string shown = remote.GetUrl();
    const std::size_t nScheme = shown.find("://") + 3;
    const std::size_t nAuthority = shown.find('/', nScheme);
    const std::size_t at = shown.rfind('@', nAuthority == std::string::npos ? shown.size() : nAuthority);
    if (remote.GetUserID().empty() && at != std::string::npos && at >= nScheme) {
        remote.SetUserID(shown.substr(nScheme, at - nScheme));
        shown.erase(nScheme, at + 1 - nScheme);
        remote.SetUrl(shown);
    }
    if (!remote.GetUserID().empty() && remote.GetPassword().empty()) {
        CTerminalCredentials terminal(shown);
        CUserRequestMgr& requests = doc.GetRequestMgr();
        CRemoteFileUserRequestClient* pBefore = requests.GetRemoteFileUserRequestClient();
        requests.SetRemoteFileUserRequestClient(&terminal);
        std::string user = remote.GetUserID();
        std::string password;
        bool bKeep = false;
        const bool bGiven = requests.FireConfirmAuthentication(user, bKeep, password);
        requests.SetRemoteFileUserRequestClient(pBefore);
        if (!bGiven)
            Fail("No password was given for " + shown);
        remote.SetUserID(user);
        remote.SetPassword(password);
        remote.SetFlag(CRemoteFile::kSavePassword, bKeep);
        std::fill(password.begin(), password.end(), '\0');
    }
    return shown;
}

// Downloads the URL into a new private temporary file and answers its name.
std::string DownloadRemote(CRemoteFile& remote, const std::string& url, CQBX& doc)
{
    const std::string shown = PrepareRemote(remote, url, doc);
    std::string local;
    if (!remote.Download(local, false, false, false))
        Fail("Cannot download " + shown + " (the server refused it, it is not there, or its certificate is not trusted)");
    return local;
}

// Whether the kind holds, or points at, a file given by --file.
// What a file or folder is called, as a caption shows it ("notes/" gives "notes").
std::string ShownName(const std::string& path)
{
    std::filesystem::path normal = std::filesystem::absolute(path).lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    return normal.filename().string();
}

bool TakesFile(NODETYPE type)
{
    return type == NT_ATTACHMENT || type == NT_IMAGE || type == NT_FILE_LINK || type == NT_FOLDER_LINK ||
           type == NT_FILE_MANAGER || type == NT_FILE;
}

// The same file by its canonical path (links and "." resolved).
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error1, error2;
    const auto one = std::filesystem::weakly_canonical(a, error1);
    const auto two = std::filesystem::weakly_canonical(b, error2);
    return !error1 && !error2 && one == two;
}

// Mounts the data file at path into the item, read first to tell that it
// is one. A file that stands in the tree already (the session's own among
// them) is refused: a file inside itself would never end.
void MountDataFile(CSession& session, CFileNode& item, const std::string& given)
{
    const std::string path = std::filesystem::absolute(given).lexically_normal().string();
    CElement::TraverseElements(session.GetRoot(), [&](CElement* pElement) {
        auto* pFile = dynamic_cast<CFileNode*>(pElement);
        if (pFile && SameFile(pFile == session.GetRoot() ? session.GetPath() : pFile->GetFilePath(), path))
            Fail(path + " is in the tree of " + session.GetPath() + " already");
        return true;
    });
    CSession probe(path, CDataFileDocument::Access::Inspect);
    probe.Load();
    item.SetFilePath(path);
    item.SetInternalFileID(probe.GetRoot()->GetInternalFileID());
}

// Refuses to put the item with what lies below it under the parent when
// its deepest item would lie deeper than a data file keeps its items (the
// file would read them back under its own item, as damage). The depth
// counts from the data file that holds the parent. Only the first
// collection's items are records of the item tree: a form's fields, in the
// other, are kept in its own stream and lie at no depth.
void CheckRoomBelow(const CElement& parent, const std::string& parentName, const CNode* pItem)
{
    int nDepth = 0;
    for (const CNode* p = &parent; p && p->GetParent() && !dynamic_cast<const CFileNode*>(p); p = p->GetParent())
        ++nDepth;
    std::function<int(const CNode&)> height = [&height](const CNode& item) {
        int nBelow = 0;
        for (int i = 0; i < item.GetChildrenCount(0); ++i)
            nBelow = std::max(nBelow, 1 + height(*item.GetNode(i, 0)));
        return nBelow;
    };
    const int nBelow = pItem ? height(*pItem) : 0;
    if (nDepth + 1 + nBelow <= CDataFileDocument::kMaxDepth)
        return;
    Fail("The item " + parentName + " lies " + std::to_string(nDepth) + " levels deep: " +
         (nBelow ? "with the " + std::to_string(nBelow) + " levels below it, the item " : "an item below it ") +
         "would lie deeper than the " + std::to_string(CDataFileDocument::kMaxDepth) + " levels a data file keeps");
}

class CAddCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        DeclareKindOption(app, m_Kind, kAddableKinds, "the kind of item", "cannot be added yet");
        m_pCaption = app.add_option("-c,--caption", m_Caption, "the caption (a topic needs one)");
        m_pText = line.DeclareTextOption("-t,--text", m_Text, "a note's text, or a task's");
        m_pFile = app.add_option("-f,--file", m_Path,
                                 "the file an attachment or an image holds (an image also from an ftp or http(s) URL), "
                                 "the file or folder a link points at, or the data file to mount");
        m_pBegin = app.add_option("--begin", m_Begin, "a task's begin (YYYY-MM-DD HH:MM, local time)");
        m_pEnd = app.add_option("--end", m_End, "a task's end (YYYY-MM-DD HH:MM, local time)");
        m_pAllDay = app.add_flag("--all-day", m_bAllDay, "the task lasts whole days");
        m_pAlarm = app.add_option("--alarm", m_Alarm, "the task's alarm at its begin (default on)")
                       ->check(CLI::IsMember({"on", "off"}));
        m_pWarning = app.add_option("--warning", m_nWarning, "warn this many minutes before the task begins")
                         ->check(CLI::Range(1, 60 * 24 * 366));
        line.DeclareItemOption("-p,--parent", m_Parent, "the item to add under (default: the data file's item)");
        DeclareConvert(app, m_bConvert);
    }
    void Check() override
    {
        for (const CAddableKind& kind : kAddableKinds) {
            if (m_Kind == kind.name)
                m_Type = kind.type;
        }
        const bool bTaskOption =
            m_pBegin->count() || m_pEnd->count() || m_pAllDay->count() || m_pAlarm->count() || m_pWarning->count();
        if (m_Type == NT_CALENDAR_TASK) {
            if (!m_pBegin->count() || !m_pEnd->count())
                throw CUsageError("A task needs --begin and --end");
            // A caption is what a user reaches for first: say what a task takes instead.
            if (m_pCaption->count() || m_pFile->count() || !m_Parent.empty())
                throw CUsageError("A task takes --text for its note and goes into the main calendar");
            if (!m_pText->count())
                throw CUsageError("Missing --text");
            m_TaskBegin = ParseLocalTime(m_Begin, "--begin");
            m_TaskEnd = ParseLocalTime(m_End, "--end");
            if (!(m_TaskBegin < m_TaskEnd))
                throw CUsageError("The task must end after it begins");
            return;
        }
        if (bTaskOption)
            throw CUsageError("--begin, --end, --all-day, --alarm and --warning are for tasks");
        if (m_Type == NT_TOPIC && !m_pCaption->count())
            throw CUsageError("Missing --caption");
        if (m_Type == NT_TOPIC && m_pText->count())
            throw CUsageError("A topic has no text: --text is for notes");
        if (m_Type == NT_NOTE && !m_pText->count())
            throw CUsageError("Missing --text");
        if (TakesFile(m_Type) && !m_pFile->count())
            throw CUsageError("Missing --file");
        if (!TakesFile(m_Type) && m_pFile->count())
            throw CUsageError("--file is for attachments, images, file links, folder links and data files");
        if (TakesFile(m_Type) && m_pText->count())
            throw CUsageError("--text is for notes");
    }
    int Run() override
    {
        const NODETYPE type = m_Type;
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        if (type == NT_CALENDAR_TASK)
            return AddTask(session, path);
        CElement* pParent = m_Parent.empty() ? session.GetRoot() : session.Find(m_Parent);
        if (pParent->CanAccept(type) || !pParent->IsChildCompatible(type))
            Fail("The item " + m_Parent + " does not take a " + m_Kind);
        CheckRoomBelow(*pParent, m_Parent, nullptr);
        auto* pItem = dynamic_cast<CElement*>(session.GetDocument().CreateNode(type, true));
        if (!pItem)
            Fail("Cannot make a " + m_Kind);
        if (m_pCaption->count())
            pItem->SetCaption(m_Caption);
        else if (TakesFile(type) && !IsRemoteUrl(m_Path))
            pItem->SetCaption(ShownName(m_Path));
        if (auto* pNote = dynamic_cast<CNoteNode*>(pItem))
            pNote->SetText(m_Text);
        if (auto* pAttachment = dynamic_cast<CAttachmentNode*>(pItem)) {
            if (!pAttachment->Create(m_Path))
                Fail(CannotTake(m_Path, "attach"));
        }
        if (auto* pImage = dynamic_cast<CImageNode*>(pItem)) {
            if (IsRemoteUrl(m_Path)) {
                CRemoteFile remote;
                const std::string local = DownloadRemote(remote, m_Path, session.GetDocument());
                const bool bTaken = pImage->CreateFromFile(local.c_str());
                std::filesystem::remove(local);
                if (!bTaken)
                    Fail("Cannot take the picture of " + remote.GetUrl() + ": it is no picture this program reads");
            } else if (!pImage->CreateFromFile(m_Path.c_str())) {
                Fail(CannotTake(m_Path, "take the picture of", "it is no picture this program reads, or it is damaged"));
            }
        }
        if (auto* pLink = dynamic_cast<CFileLinkNode*>(pItem)) {
            // The link points at the file the user named, wherever qbx runs next.
            pLink->SetFilePath(std::filesystem::absolute(m_Path).lexically_normal().string());
        }
        if (auto* pFolder = dynamic_cast<CFolderLinkNode*>(pItem)) {
            std::error_code error;
            if (!std::filesystem::is_directory(m_Path, error))
                Fail(m_Path + " is not a folder");
            std::string folder = std::filesystem::absolute(m_Path).lexically_normal().string();
            if (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            pFolder->SetFilePath(folder);
        }
        pParent->AddNode(pItem);
        if (auto* pMounted = dynamic_cast<CFileNode*>(pItem))
            MountDataFile(session, *pMounted, m_Path);
        session.Save();
        std::printf("%s\n", pItem->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    int AddTask(CSession& session, const std::string& path)
    {
        if (session.GetRoot()->IsFileReadOnly())
            Fail("The data file " + path + " is open read-only");
        // Without the stream, which calendar is the main one is not known.
        WriteOverUnread(session, path, session.GetDocument().GetCalendarManager(),
                        "the task is not added, since its main calendar is not known", m_bConvert);
        CCalendarNode* pCalendar = session.GetDocument().GetMainCalendar(true);
        if (!pCalendar)
            Fail("Cannot make the main calendar of " + path);
        CTask task(m_TaskBegin, m_TaskEnd, m_Text, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR);
        task.SetAllDay(m_bAllDay);
        task.SetAlarm(m_Alarm != "off");
        if (m_pWarning->count())
            task.SetWarning(COleDateTimeSpan(0, 0, m_nWarning, 0));
        CCalendarTaskNode* pTaskNode = pCalendar->InsertTask(task);
        if (!pTaskNode)
            Fail("Cannot file the task into " + pCalendar->GetCaption());
        session.Save();
        std::printf("%s\n", pTaskNode->GetID().GetIDString().c_str());
        return kExitDone;
    }

    // Why the file cannot be taken in: missing, a folder, no regular file,
    // too large, unreadable, or else what the caller knows.
    static std::string CannotTake(const std::string& path, const std::string& what, const char* pOtherwise = nullptr)
    {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return "Cannot " + what + " " + path + ": " + std::strerror(errno);
        if (S_ISDIR(st.st_mode))
            return "Cannot " + what + " " + path + ": it is a folder";
        if (!S_ISREG(st.st_mode))
            return "Cannot " + what + " " + path + ": it is not a regular file";
        if (static_cast<std::uint64_t>(st.st_size) > CFileAttachment::kMaxFileSize)
            return "Cannot " + what + " " + path + ": a data file holds files of at most " +
                   std::to_string(CFileAttachment::kMaxFileSize) + " bytes";
        if (::access(path.c_str(), R_OK) != 0)
            return "Cannot " + what + " " + path + ": " + std::strerror(errno);
        return "Cannot " + what + " " + path + (pOtherwise ? std::string(": ") + pOtherwise : std::string());
    }

    std::string m_File, m_Kind, m_Caption, m_Text, m_Parent, m_Path, m_Begin, m_End, m_Alarm = "on";
    bool m_bConvert = false, m_bAllDay = false;
    int m_nWarning = 0;
    COleDateTime m_TaskBegin, m_TaskEnd;
    CLI::Option* m_pCaption = nullptr;
    CLI::Option* m_pText = nullptr;
    CLI::Option* m_pFile = nullptr;
    CLI::Option *m_pBegin = nullptr, *m_pEnd = nullptr, *m_pAllDay = nullptr, *m_pAlarm = nullptr,
                *m_pWarning = nullptr;
    NODETYPE m_Type = NT_UNKNOWN;
};

const CCommandDeclaration kAdd {
    {"add", "add a topic, a note, a database, a form, an attachment, an image, a file or folder link, a mounted data file or a task (into the main calendar), save the file and print the new item's identifier",
     "qbx add ~/notes.wd3 --kind note --caption Roses --text 'Prune in March'", MakeCommand<CAddCommand>}};

// The item named on the command line, opened for a change of the tree: the
// file must be writable and the item one below the file's own.
CElement* FindChangeable(CSession& session, const std::string& path, const std::string& text)
{
    if (session.GetRoot()->IsFileReadOnly())
        Fail("The data file " + path + " is open read-only");
    CElement* pItem = session.Find(text);
    if (pItem == session.GetRoot())
        Fail("The data file's own item " + text + " cannot be changed so");
    return pItem;
}

class CRmCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_option("ID", m_Items, "the identifiers of the items, in braces")->type_name("")->required();
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        for (const std::string& item : m_Items)
            CheckIdentifier(item, "ID");
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CNodeVector items;
        std::vector<bool> forGood;
        for (const std::string& text : m_Items) {
            CElement* pItem = FindChangeable(session, path, text);
            items.push_back(pItem);
            forGood.push_back(pItem->IsSelfOrDescendantOfRecycleBin());
        }
        if (const long nested = FindNestedItem(items); nested >= 0)
            Fail("The item " + m_Items[static_cast<std::size_t>(nested)] + " is given twice, or lies in another item given");
        std::vector<CQBXID> ids;
        for (CNode* pItem : items)
            ids.push_back(pItem->GetID());
        CQBX& doc = session.GetDocument();
        bool bAll = doc.DeleteNodes(&items, true, false, static_cast<Undo::UndoAction>(0), false);
        session.Save();
        std::string left;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            CNode* pItem = doc.GetNodeByID(ids[i], true, true);
            if (!pItem)
                std::printf("%s deleted\n", ids[i].GetIDString().c_str());
            else if (!forGood[i] && pItem->GetParent() && pItem->GetParent()->GetNodeType() == NT_RECYCLE)
                std::printf("%s %s\n", ids[i].GetIDString().c_str(), pItem->GetParent()->GetID().GetIDString().c_str());
            else
                left += " " + ids[i].GetIDString();
        }
        if (!bAll || !left.empty())
            Fail("Not deleted:" + left);
        return kExitDone;
    }

private:
    std::string m_File;
    std::vector<std::string> m_Items;
    bool m_bConvert = false;
};

const CCommandDeclaration kRm {
    {"rm", "move items into the recycle bin (an item in a bin, or a bin, goes for good)",
     "qbx rm ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327}", MakeCommand<CRmCommand>}};

// Why a file was not written, where the system's words would puzzle: the
// target is replaced by a new file, which cannot be a pipe or a device nor
// keep the target's other names.
std::string WhyNotWritten(int nError)
{
    if (nError == EINVAL)
        return "it is not a regular file";
    if (nError == EMLINK)
        return "it has other names (hard links), which a new file in its place would not keep";
    return std::strerror(nError);
}

// A file written out over the data file it comes from would take the
// place of every item in it.
void RefuseToWriteOver(const std::string& dataFile, const std::string& out)
{
    std::error_code error;
    if (std::filesystem::equivalent(dataFile, out, error))
        Fail("Cannot write " + out + ": it is the data file " + dataFile + " itself");
}

// Writes an attachment's file or an image's picture to a path.
class CGetCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.GetApp()
            .add_option("-o,--out", m_Out,
                        "the file to write (replaced when it exists), or an ftp:// or ftps:// URL to send it to")
            ->required();
    }
    void Check() override { CheckIdentifier(m_Item, "ID"); }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Inspect);
        session.Load();
        CElement* pItem = session.Find(m_Item);
        if (IsRemoteUrl(m_Out))
            return Upload(pItem);
        RefuseToWriteOver(path, m_Out);
        if (auto* pAttachment = dynamic_cast<CAttachmentNode*>(pItem)) {
            if (pAttachment->GetAttachment()->IsDiskFileLost())
                Fail("The file of the attachment " + m_Item + " (" + pAttachment->GetDiskFileName() + ") is lost");
            if (const int nError = pAttachment->SaveAs(m_Out))
                Fail("Cannot write " + m_Out + ": " + WhyNotWritten(nError));
        } else if (auto* pImage = dynamic_cast<CImageNode*>(pItem)) {
            if (!pImage->GetContent().ExportToFile(m_Out.c_str()))
                Fail("Cannot write the picture to " + m_Out);
        } else {
            Fail("The item " + m_Item + " is a " + pItem->NodeTypeName() + ": only attachments and images hold a file");
        }
        return kExitDone;
    }

private:
    // Writes the file into a private temporary copy named as the URL ends
    // (its extension chooses a picture's encoding), sends it to the FTP
    // server under a temporary name, renamed when whole, and removes the copy.
    int Upload(CElement* pItem)
    {
        auto* pAttachment = dynamic_cast<CAttachmentNode*>(pItem);
        auto* pImage = dynamic_cast<CImageNode*>(pItem);
        if (!pAttachment && !pImage)
            Fail("The item " + m_Item + " is a " + pItem->NodeTypeName() + ": only attachments and images hold a file");
        if (pAttachment && pAttachment->GetAttachment()->IsDiskFileLost())
            Fail("The file of the attachment " + m_Item + " (" + pAttachment->GetDiskFileName() + ") is lost");
        CRemoteFile remote;
        const std::string shown = PrepareRemote(remote, m_Out, *pItem->GetQBX());
        if (!remote.IsFtpSite())
            Fail("Files are sent to ftp:// and ftps:// servers only, not to " + shown);
        const std::string local = CRemoteFileRequest::GetTempFileName(shown);
        if (local.empty())
            Fail("Cannot make a temporary copy to send");
        const bool bWritten = pAttachment ? pAttachment->SaveAs(local) == 0
                                          : pImage->GetContent().ExportToFile(local.c_str());
        remote.SetLocalFileName(local);
        const bool bSent = bWritten && remote.Upload(false, false, true, true, false, false);
        std::filesystem::remove(local);
        if (!bWritten)
            Fail("Cannot write the temporary copy to send");
        if (!bSent)
            Fail("Cannot send the file to " + shown + " (the server refused it, or its certificate is not trusted)");
        return kExitDone;
    }

    std::string m_File, m_Item, m_Out;
};

const CCommandDeclaration kGet {{"get", "write an attachment's file or an image's picture to a file",
                                 "qbx get ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --out report.pdf",
                                 MakeCommand<CGetCommand>}};

class CRestoreCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override { CheckIdentifier(m_Item, "ID"); }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        auto* pBin = dynamic_cast<CRecycleBinNode*>(pItem->GetParent());
        if (!pBin)
            Fail("The item " + m_Item + " is not in a recycle bin");
        if (!pBin->RestoreNode(pItem->GetID()))
            Fail("The item " + m_Item + " cannot be put back");
        session.Save();
        const CNode* pParent = pItem->GetParent();
        CQBXID parentID = pParent == session.GetRoot() ? session.GetRoot()->GetInternalFileID() : pParent->GetID();
        std::printf("%s %ld\n", parentID.GetIDString().c_str(), pParent->GetIndexOf(*pItem));
        return kExitDone;
    }

private:
    std::string m_File, m_Item;
    bool m_bConvert = false;
};

const CCommandDeclaration kRestore {
    {"restore", "put an item of a recycle bin back where it was, else under the file's item",
     "qbx restore ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327}", MakeCommand<CRestoreCommand>}};

// Opens every data file nested below the session's file, deepest last, so
// that their items can be named.
void OpenNestedFiles(CSession& session)
{
    std::vector<CFileNode*> closed;
    CElement::TraverseElements(session.GetRoot(), [&closed, &session](CElement* pItem) {
        auto* pFile = dynamic_cast<CFileNode*>(pItem);
        if (pFile && pFile != session.GetRoot() && !pFile->IsOpen())
            closed.push_back(pFile);
        return true;
    });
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

// The item, in the session's file or in a data file nested in it.
CElement* FindInFiles(CSession& session, const std::string& text)
{
    CQBXID id;
    if (!id.SetIDString(text))
        Fail("Not an identifier: " + text);
    if (CElement* pItem = session.GetFile().Find(id))
        return pItem;
    auto* pItem = dynamic_cast<CElement*>(session.GetDocument().GetNodeByID(id, true, true));
    if (!pItem || !pItem->IsSelfOrDescendantOf(session.GetRoot()))
        Fail("No item " + text + " in " + session.GetPath());
    return pItem;
}

// The identifier a user names the item by: a data-file item by its file's.
CQBXID ShownID(const CElement& item)
{
    const auto* pFile = dynamic_cast<const CFileNode*>(&item);
    return pFile && !pFile->GetInternalFileID().IsNull() ? pFile->GetInternalFileID() : item.GetID();
}

// What mv and cp both take: an item, its new parent and its place there.
class CPlaceCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.GetApp().add_option("PARENT", m_Parent, "the identifier of the new parent, in braces")->type_name("")->required();
        line.GetApp().add_option("--at", m_nAt, "the place among the parent's items, from 0 (default: the end)")
            ->type_name("N")
            ->check(CLI::NonNegativeNumber);
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        CheckIdentifier(m_Parent, "PARENT");
    }

protected:
    std::string m_File, m_Item, m_Parent;
    int m_nAt = -1;
    bool m_bConvert = false;
};

class CMvCommand : public CPlaceCommand {
public:
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        OpenNestedFiles(session);
        CElement* pItem = FindInFiles(session, m_Item);
        CElement* pParent = FindInFiles(session, m_Parent);
        if (pItem == session.GetRoot())
            Fail("The data file's own item " + m_Item + " cannot be moved");
        if (pParent->IsSelfOrDescendantOf(pItem))
            Fail("The item " + m_Item + " cannot go into itself or an item inside it");
        // Nothing moves out of a file or a parent that is read-only (the
        // move would become a copy) nor into one.
        for (const CElement* pEnd : {dynamic_cast<const CElement*>(pItem->GetParent()), static_cast<const CElement*>(pParent)}) {
            const CFileNode* pFile = pEnd ? pEnd->GetClosestFile(true) : nullptr;
            if ((pFile && pFile->IsFileReadOnly()) || (pEnd && pEnd->GetReadOnly()))
                Fail(std::string(pEnd == pParent ? "The new parent " : "The item ") +
                     (pEnd == pParent ? m_Parent : m_Item) + " lies in a read-only place");
        }
        if (const char* pRefusal = pParent->CanAcceptNode(pItem))
            Fail("The item " + m_Parent + " does not take " + m_Item + ": " + pRefusal);
        CheckRoomBelow(*pParent, m_Parent, pItem);
        // --at is the place the item takes: within its own parent it first
        // leaves its present one.
        const int nCount = pParent->GetChildrenCount(pParent->GetActiveChildrenCollection());
        const bool bSameParent = pItem->GetParent() == pParent;
        const int nLast = bSameParent ? nCount - 1 : nCount;
        const int place = m_nAt < 0 || m_nAt > nLast ? nLast : m_nAt;
        const int index = bSameParent && pParent->GetIndexOf(*pItem) < place ? place + 1 : place;
        if (pParent->AcceptNodeFrom(index, pItem, DROPEFFECT_MOVE, nullptr) != pItem)
            Fail("The item " + m_Item + " cannot be moved");
        if (!session.GetDocument().GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false))
            Fail("Cannot save the data files of " + path);
        std::printf("%s %ld\n", ShownID(*pParent).GetIDString().c_str(), pParent->GetIndexOf(*pItem));
        return kExitDone;
    }
};

const CCommandDeclaration kMv {
    {"mv", "move an item under another parent, also into or out of a data file nested in the file",
     "qbx mv ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} {9A1E2F43-5B6C-4D7E-8F90-A1B2C3D4E5F6} --at 0",
     MakeCommand<CMvCommand>}};

// Copies an item with its subtree by the clipboard's road: the item goes
// onto the clipboard as a compound file in memory and comes back as new
// items (new identifiers, links among them kept), inserted under the parent.
class CCpCommand : public CPlaceCommand {
public:
    // The undo action of a paste, for the undo manager to record the insert.
    static constexpr int kUndoPasteAction = 11;

    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        CElement* pParent = session.Find(m_Parent);
        if (pParent->CanAccept(pItem->GetNodeType()) || !pParent->IsChildCompatible(pItem->GetNodeType()))
            Fail("The item " + m_Parent + " does not take a " + pItem->NodeTypeName());
        if (m_nAt > pParent->GetChildrenCount(0))
            Fail("The item " + m_Parent + " has " + std::to_string(pParent->GetChildrenCount(0)) + " items");
        CheckRoomBelow(*pParent, m_Parent, pItem);
        CQBX& doc = session.GetDocument();
        CClipboardManager& clipboard = doc.GetClipboardManager();
        if (!clipboard.Copy(pItem, false))
            Fail("The item " + m_Item + " cannot be copied");
        COleDataObject data;
        if (!data.AttachClipboard())
            Fail("The clipboard is busy");
        CNodeVector pasted;
        const int nPasted =
            clipboard.PasteAsNodes(&data, pParent, pasted, false, clipboard.GetFormat(CClipboardManager::CF_QBX_ELEMENT));
        data.Release();
        if (nPasted != 1)
            Fail("The copy of " + m_Item + " cannot be read back");
        // Undo: the insert belongs to an undo batch of kUndoPasteAction once
        // the undo manager records one.
        CNode* pCopy = pasted.front();
        pParent->InsertNode(m_nAt < 0 ? pParent->GetChildrenCount(0) : m_nAt, pCopy, 0);
        session.Save();
        std::printf("%s\n", pCopy->GetID().GetIDString().c_str());
        return kExitDone;
    }
};

const CCommandDeclaration kCp {
    {"cp", "copy an item with its subtree under a parent, by the clipboard, and print the copy's identifier",
     "qbx cp ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} {D2D0D1B4-5D2A-4C5B-9E55-3A4E8A1B2C3D} --at 0",
     MakeCommand<CCpCommand>}};

// The kinds an item can be changed into, as the command line names them.
constexpr CAddableKind kTargetKinds[] = {
    {"topic", NT_TOPIC},       {"datafile", NT_FILE},     {"note", NT_NOTE},         {"delivery", NT_DELIVERY},
    {"filter", NT_EMAIL_FILTER}, {"email", NT_EMAIL},     {"record", NT_DB_RECORD},  {"database", NT_DATABASE},
    {"form", NT_FORM},         {"image", NT_IMAGE},       {"attachment", NT_ATTACHMENT}};

// Makes a new item of another kind from an item, which stays as it was, and
// places it after the item or at the end of another parent.
class CConvertCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        DeclareKindOption(line.GetApp(), m_Kind, kTargetKinds, "the kind of the new item",
                          "cannot be made from another item");
        line.GetApp().add_option("--parent", m_Parent, "the new item's parent, in braces (default: the item's own, after it)")
            ->type_name("{ID}");
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        if (!m_Parent.empty())
            CheckIdentifier(m_Parent, "--parent");
    }
    int Run() override
    {
        NODETYPE type = NT_UNKNOWN;
        for (const CAddableKind& kind : kTargetKinds) {
            if (m_Kind == kind.name)
                type = kind.type;
        }
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        CElement* pParent = m_Parent.empty() ? dynamic_cast<CElement*>(pItem->GetParent()) : session.Find(m_Parent);
        if (!pParent)
            Fail("The item " + m_Item + " has no parent to take the new item");
        if (pParent->GetReadOnly() || pParent->CanAccept(type) || !pParent->IsChildCompatible(type))
            Fail("The item " + ShownID(*pParent).GetIDString() + " does not take " + Article(m_Kind));
        const FillingType filling = CQBX::CanFillNodeFrom(type, pItem);
        if (filling == FT_NONE)
            Fail(Capitalized(Article(m_Kind)) + " cannot be made from the " + pItem->NodeTypeName() + " " + m_Item);
        CQBX& doc = session.GetDocument();
        CNode* pNew = nullptr;
        try {
            pNew = doc.CreateNode(type, pItem, nullptr);
        } catch (const CQBXException& e) {
            // The details say why; the failed condition alone is all some
            // refusals have.
            Fail("The " + pItem->NodeTypeName() + " " + m_Item + " cannot be made into " + Article(m_Kind) + ": " +
                 (e.GetDetails().empty() ? e.GetDescription() : e.GetDetails()));
        }
        if (!pNew)
            Fail("The " + pItem->NodeTypeName() + " " + m_Item + " cannot be made into " + Article(m_Kind));
        // A new data-file item holds its items in a data file of its own,
        // which is written first and never over another file.
        auto* pNewFile = dynamic_cast<CFileNode*>(pNew);
        if (pNewFile) {
            fsutil::FileStatus status;
            if (fsutil::GetFileSystem().GetStatus(pNewFile->GetFilePath(), false, &status) == 0)
                Fail("The file " + pNewFile->GetFilePath() + " exists already");
        }
        CheckRoomBelow(*pParent, ShownID(*pParent).GetIDString(), pNew);
        const int index = m_Parent.empty() ? static_cast<int>(pParent->GetIndexOf(*pItem)) + 1 : pParent->GetChildrenCount(0);
        pParent->InsertNode(index, pNew, 0);
        if (pNewFile && FAILED(doc.GetSaveLoadManager().CreateSaveLoad(pNewFile)->Save(
                            true, false, -1, pNewFile->GetFilePath().c_str(), false)))
            Fail("Cannot write the data file " + pNewFile->GetFilePath());
        session.Save();
        if (filling == FT_PARTIAL)
            std::fprintf(stderr, "The change is partial: what a %s cannot hold became captions or was left out\n",
                         m_Kind.c_str());
        std::printf("%s\n", pNew->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    static std::string Article(const std::string& kind)
    {
        return (std::string("aeiou").find(kind.front()) != std::string::npos ? "an " : "a ") + kind;
    }
    static std::string Capitalized(std::string text)
    {
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        return text;
    }

    std::string m_File, m_Item, m_Kind, m_Parent;
    bool m_bConvert = false;
};

const CCommandDeclaration kConvert {
    {"convert", "make a new item of another kind from an item, which stays as it is, and print its identifier",
     "qbx convert ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --kind topic", MakeCommand<CConvertCommand>}};

class CShowCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.DeclareRaw(m_bRaw);
    }
    void Check() override { CheckIdentifier(m_Item, "ID"); }
    int Run() override
    {
        CSession session(ResolveDataFile(m_File, DefaultFile::CreateWhenMissing), CDataFileDocument::Access::Inspect);
        session.Load();
        CElement* pItem = session.Find(m_Item);
        const Output output = m_bRaw ? Output::Raw : Output::Escaped;
        // A record's caption is the one its database gives its row.
        const std::string caption =
            pItem->GetNodeType() == NT_DB_RECORD ? pItem->GetTextForDisplayCaption(false) : pItem->GetCaption();
        std::printf("%s\n", Shown(caption, output).c_str());
        if (auto* pNote = dynamic_cast<CNoteNode*>(pItem)) {
            for (const std::string& line : pNote->GetTextLines())
                std::printf("%s\n", Shown(line, output, LineBreaks::Keep).c_str());
        } else if (pItem->GetNodeType() == NT_DATABASE) {
            std::string text;
            forms::ExportToText(*pItem, text, ',');
            std::printf("%s\n", Shown(SubStringReplace(text, "\r\n", "\n"), output, LineBreaks::Keep).c_str());
        } else if (auto* pRecord = dynamic_cast<CDBRecordNode*>(pItem)) {
            // Its row: a line per field of its database.
            const CFormBase* pForm = pRecord->GetForm();
            const int row = pRecord->GetRow();
            for (int k = 0; pForm && row >= 0 && k < pForm->GetCountField(); ++k) {
                const CDBField* pField = pForm->GetField(k);
                if (!pField || row >= pField->GetCountRecord())
                    continue;
                std::string value;
                pField->GetDBValue(row).GetValue(value);
                std::printf("%s: %s\n", Shown(pField->GetCaption(), output).c_str(),
                            Shown(SubStringReplace(value, "\r\n", "\n"), output, LineBreaks::Keep).c_str());
            }
        } else if (auto* pMail = dynamic_cast<CMessage*>(pItem)) {
            // The information is made for the item window, with its line ends.
            std::printf("%s\n", Shown(SubStringReplace(pMail->GetItemInfo(), "\r\n", "\n"), output,
                                      LineBreaks::Keep).c_str());
        }
        return kExitDone;
    }

private:
    std::string m_File, m_Item;
    bool m_bRaw = false;
};

const CCommandDeclaration kShow {{"show", "print an item's caption, and a note's text or a mail item's information",
                                  "qbx show ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327}",
                                  MakeCommand<CShowCommand>}};

class CCheckCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File); }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Inspect);
        if (std::string why; !session.LoadUnlessTreeLost(why)) {
            // What the node streams still hold, rebuilt in memory only.
            CHostOptions options;
            CDataFileDocument scratch(&options, CDataFileDocument::Access::Edit,
                                      CDataFileDocument::Reports::ToCaller);
            std::vector<std::string> faults;
            const int nItems = scratch.Recover(path, faults);
            const std::string shown = EscapeControls(path);
            std::printf("%s is damaged: its item tree (\"TREE\") cannot be read (%s); its node streams hold %d "
                        "items: qbx recover %s NEW rebuilds them into a new file\n",
                        shown.c_str(), EscapeControls(why).c_str(), nItems, shown.c_str());
            for (const std::string& fault : faults)
                std::printf("  %s\n", EscapeControls(fault).c_str());
            return kExitFailed;
        }
        CSaveLoad& file = session.GetSaveLoad();
        long nItems = session.GetRoot()->CalcTreeSize(false);
        const std::string shown = EscapeControls(path);
        if (!file.GetClosedProperlyInPreviousSession())
            std::printf("%s was not closed cleanly\n", shown.c_str());
        for (const std::string& fault : session.GetFile().CheckContents())
            file.NoteDamage(fault);
        if (file.IsCorrupted() || !file.GetUnreadStreams().empty()) {
            if (file.IsCorrupted() && file.GetDamage().empty())
                std::printf("%s\n", EscapeControls(file.DescribeDamage()).c_str());
            else
                std::printf("%s is damaged:\n", shown.c_str());
            for (const std::string& fault : file.GetDamage())
                std::printf("  %s\n", EscapeControls(fault).c_str());
            for (const CSaveLoad::UnreadStream& stream : file.GetUnreadStreams())
                std::printf("  %s\n", EscapeControls(UnreadStreamText(stream)).c_str());
            return kExitFailed;
        }
        std::printf("%s: version %d, %ld items, no damage found\n", shown.c_str(), file.GetStreamVersion(), nItems);
        return kExitDone;
    }

private:
    std::string m_File;
};

const CCommandDeclaration kCheck {{"check", "open read-only, read everything and report damage; never writes",
                                   "qbx check ~/notes.wd3", MakeCommand<CCheckCommand>}};

// A file whose item tree cannot be read: what its node streams hold, in a
// new file.
class CRecoverCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File, CCommandLine::FileArgument::Required);
        line.GetApp().add_option("NEW", m_New, "the new file to write")->required();
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::string target = std::filesystem::absolute(m_New).lexically_normal().string();
        {
            // Recovery is for a file whose items cannot be read otherwise.
            CSession probe(path, CDataFileDocument::Access::Inspect);
            if (std::string why; probe.LoadUnlessTreeLost(why))
                Fail("The item tree of " + path + " can be read: there is nothing to recover (qbx check " + path +
                     " tells any other damage)");
        }
        CSession session(target, CDataFileDocument::Access::Edit);
        std::vector<std::string> faults;
        const int nItems = session.GetFile().Recover(path, faults);
        session.Create();
        for (const std::string& fault : faults)
            std::printf("  %s\n", EscapeControls(fault).c_str());
        std::printf("%d items of %s recovered into %s, below the topic \"Recovered Data\"; %s was not changed\n",
                    nItems, EscapeControls(path).c_str(), EscapeControls(target).c_str(),
                    EscapeControls(path).c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_New;
};

const CCommandDeclaration kRecover {{"recover",
                                     "rebuild what the node streams of a file whose item tree cannot be read hold "
                                     "into a new file; the damaged file is not changed",
                                     "qbx recover ~/notes.wd3 ~/recovered.wd3", MakeCommand<CRecoverCommand>}};

// Ctrl-C asks the conversion to stop at its next check.
volatile std::sig_atomic_t g_bInterrupted = 0;

void OnInterrupt(int)
{
    g_bInterrupted = 1;
}

class CInterruptHandler {
public:
    CInterruptHandler() : m_previous(std::signal(SIGINT, OnInterrupt)) { g_bInterrupted = 0; }
    ~CInterruptHandler() { std::signal(SIGINT, m_previous); }
    CInterruptHandler(const CInterruptHandler&) = delete;
    CInterruptHandler& operator=(const CInterruptHandler&) = delete;

private:
    void (*m_previous)(int);
};

// The conversion's progress as a percentage on one line of the standard
// error; a cancel when Ctrl-C was pressed.
class CConsoleProgress : public Brelmont::IProgress {
public:
    explicit CConsoleProgress(std::FILE* err) : m_err(err) {}
    ~CConsoleProgress() override { EndLine(); }
    // Ends the percentage's line, so that what follows starts a line.
    void EndLine()
    {
        if (m_nShown >= 0)
            std::fprintf(m_err, "\n");
        m_nShown = -1;
    }
    void SetText(const char* text) override
    {
        // The first text names the file being read; the rest follow items.
        if (!m_bLoadingShown && text) {
            std::fprintf(m_err, "%s\n", EscapeControls(text).c_str());
            m_bLoadingShown = true;
        }
    }
    void SetRange(int lower, int upper) override { m_nRange = upper - lower; }
    void SetPos(int position) override { m_nPos = position; }
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override
    {
        m_nPos += m_nStep;
        int percent = m_nRange > 0 ? static_cast<int>(100L * std::min(m_nPos, m_nRange) / m_nRange) : 100;
        if (percent != m_nShown) {
            std::fprintf(m_err, "\rConverting: %3d%%", percent);
            std::fflush(m_err);
            m_nShown = percent;
        }
    }
    int IsCancelled() override { return g_bInterrupted ? 1 : 0; }

private:
    std::FILE* m_err;
    bool m_bLoadingShown = false;
    int m_nRange = 0;
    int m_nPos = 0;
    int m_nStep = 1;
    int m_nShown = -1;
};

// Enciphers or deciphers every stream of a data file in place: the work is
// done on a copy beside it that replaces it only when whole.
class CCipherCommand : public CCommand {
public:
    explicit CCipherCommand(bool bEncrypt) : m_bEncrypt(bEncrypt) {}
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File); }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        if (!Exists(path))
            Fail("No file at " + path);
        std::string password;
        if (!ReadPassword((m_bEncrypt ? "New password for " : "Password for ") + path + ":", password)) {
            ui::ClearSecret(password);
            Fail("Password can not be empty.");
        }
        CQBXEncryptedStorage cipher;
        std::string why;
        bool bDone = cipher.ProcessFile(path, password, m_bEncrypt, true, &why);
        ui::ClearSecret(password);
        if (!bDone)
            Fail(why);
        std::printf("%s %s\n", EscapeControls(path).c_str(), m_bEncrypt ? "encrypted" : "decrypted");
        return kExitDone;
    }

private:
    bool m_bEncrypt;
    std::string m_File;
};

const CCommandDeclaration kEncrypt {{"encrypt", "encipher a data file with a password (asked, or --password-fd)",
                                     "qbx encrypt ~/notes.wd3",
                                     [] { return std::make_unique<CCipherCommand>(true); }}};
const CCommandDeclaration kDecrypt {{"decrypt", "turn an encrypted data file back into a plain one",
                                     "qbx decrypt ~/notes.wd3",
                                     [] { return std::make_unique<CCipherCommand>(false); }}};

// A backup of a data file into the series folder of the settings, rotated
// as they say; the file is read from disk as last committed, never written.
class CBackupCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File); }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        if (!Exists(path))
            Fail("No file at " + path);
        CHostOptions options;
        CBackupSettings settings = CBackupSettings::Read(&options);
        if (settings.GetRotationCount() < 1 || settings.m_Folder.empty())
            Fail("No backup is set up: give SeriesBackupPath and NumberOfBaks (or TowersOfHanoi and "
                 "HanoiBackupType) in [SavingGroup] of the settings");
        settings.StartIteration(&options);
        if (settings.m_bHanoi && !options.Save())
            Fail("The settings file cannot be written");
        CBackupResult result = CBackupThread::Backup({path}, settings);
        for (const std::string& failure : result.m_Failures)
            std::fprintf(stderr, "%s\n", EscapeControls(failure).c_str());
        for (const std::string& written : result.m_Written)
            std::printf("%s\n", EscapeControls(written).c_str());
        return result.m_bOk ? kExitDone : kExitFailed;
    }

private:
    std::string m_File;
};

const CCommandDeclaration kBackup {{"backup", "copy a data file into the backup series folder of the settings",
                                    "qbx backup ~/notes.wd3", MakeCommand<CBackupCommand>}};

// Another file (a backup, say) in the place of a data file, loaded to see
// that it serves; with --keep the former data file takes the other's name.
class CRevertCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_option("--from", m_From, "the file to put in its place")->type_name("PATH")->required();
        line.GetApp().add_flag("--keep", m_bKeep, "keep the former data file, under the name PATH");
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::string from = std::filesystem::absolute(m_From).lexically_normal().string();
        if (!Exists(from))
            Fail("No file at " + from);
        CHostOptions options;
        CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
        file.GetFileItem()->SetFilePath(path);
        if (!file.GetDocument().GetSaveLoadManager().RevertFile(file.GetFileItem(), from.c_str(), m_bKeep)) {
            std::string why = file.GetFailureText();
            Fail(Exists(from) ? "The file " + from + " cannot take the place of " + path +
                                    (why.empty() ? std::string(": it is not a whole data file") : ": " + why)
                              : "The file from " + from + " is in the place of " + path +
                                    " but cannot be loaded" + (why.empty() ? std::string() : ": " + why));
        }
        std::printf("%s reverted from %s%s\n", EscapeControls(path).c_str(), EscapeControls(from).c_str(),
                    m_bKeep ? "; the former file is there now" : "");
        return kExitDone;
    }

private:
    std::string m_File;
    std::string m_From;
    bool m_bKeep = false;
};

const CCommandDeclaration kRevert {{"revert", "put another file (a backup) in the place of a data file",
                                    "qbx revert ~/notes.wd3 --from ~/baks/notes/notes.wd3.0.bak",
                                    MakeCommand<CRevertCommand>}};

// A copy of a data file with every text masked, for sending to someone who
// looks into its structure: FOLDER/"Tech 0" with the file's extension, with
// --nested also "Tech 1", "Tech 2"... of the data files nested in it. The
// file is saved first and written anew under its own name afterwards.
class CConfidentialCopyCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_option("FOLDER", m_Folder, "the folder of the copy")->required();
        line.GetApp().add_flag("--nested", m_bNested,
                               "also a copy of every data file nested in it, \"Tech 1\", \"Tech 2\"... in the order "
                               "they are opened");
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::filesystem::path folder = std::filesystem::absolute(m_Folder).lexically_normal();
        if (!std::filesystem::is_directory(folder))
            Fail("No folder at " + folder.string());
        const std::string target = (folder / ("Tech 0" + std::filesystem::path(path).extension().string())).string();
        if (target == path)
            Fail("The copy would replace the data file itself");
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load();
        if (m_bNested) {
            OpenNestedFiles(session);
            // No copy may land on a file of the tree.
            CElement::TraverseElements(session.GetRoot(), [&folder](CElement* pItem) {
                auto* pFile = dynamic_cast<CFileNode*>(pItem);
                std::string file;
                if (!pFile || (pFile->GetPath(file), file.empty()))
                    return true;
                const std::filesystem::path at = std::filesystem::absolute(file).lexically_normal();
                if (at.parent_path() == folder && at.filename().string().starts_with("Tech "))
                    Fail("A copy could replace the data file " + at.string() + "; choose another folder");
                return true;
            });
            std::vector<std::string> written;
            const bool bWhole =
                session.GetDocument().GetSaveLoadManager().SaveConfidentialAll(folder.string(), 0, &written);
            for (const std::string& copy : written)
                std::printf("%s\n", EscapeControls(copy).c_str());
            if (!bWhole)
                Fail("The confidential copies of " + path + " and its nested files could not all be written whole");
            return kExitDone;
        }
        if (!session.GetSaveLoad().SaveConfidential(target, -1))
            Fail("The confidential copy of " + path + " could not be written whole");
        std::printf("%s\n", EscapeControls(target).c_str());
        return kExitDone;
    }

private:
    std::string m_File;
    std::string m_Folder;
    bool m_bNested = false;
};

const CCommandDeclaration kConfidentialCopy {
    {"confidential-copy", "write a copy of a data file with every text masked into a folder",
     "qbx confidential-copy ~/notes.wd3 /tmp/for-support", MakeCommand<CConfidentialCopyCommand>}};

void RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

// An old data file of the previous generation into a new data file, or the
// previous generation's settings file into "Quillbox.ini". A password is
// asked through the prompt seam (qbx reads it from the terminal or one line
// of the standard input). On failure NEWFILE is removed and the converter's
// text raised.
class CImportCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        m_pOld = app.add_option("OLDFILE", m_Old, "the old data file (\".wd2\", or a \".wd\" note file)");
        m_pNew = app.add_option("NEWFILE", m_New, "the data file to make; nothing may be there yet");
        m_pSettings = app.add_option("-s,--settings", m_Settings, "the previous generation's settings file instead")
                          ->type_name("OLDINI");
        m_pInto = app.add_option("--into", m_Into,
                                 "insert the old file's items as one topic into this data file instead of making one")
                      ->type_name("FILE");
        m_pParent = app.add_option("--parent", m_Parent, "with --into: the item to insert under (default: the file's)")
                        ->type_name("ID");
    }
    void Check() override
    {
        if (m_pSettings->count() && (m_pOld->count() || m_pNew->count() || m_pInto->count()))
            throw CUsageError("--settings takes no OLDFILE, NEWFILE or --into");
        if (m_pInto->count() && (m_pNew->count() || !m_pOld->count()))
            throw CUsageError("--into takes OLDFILE and no NEWFILE");
        if (m_pParent->count() && !m_pInto->count())
            throw CUsageError("--parent goes with --into");
        if (!m_pSettings->count() && !m_pInto->count() && !(m_pOld->count() && m_pNew->count()))
            throw CUsageError("Missing OLDFILE and NEWFILE (or --settings OLDINI)");
    }
    int Run() override { return m_pSettings->count() ? RunSettings() : m_pInto->count() ? RunInto() : RunFile(); }

private:
    // The converter answers the document's request for a file of the
    // previous generation; its items come in as one topic.
    int RunInto()
    {
        const std::string oldFile = std::filesystem::absolute(m_Old).lexically_normal().string();
        if (!Exists(oldFile))
            Fail("No file at " + oldFile);
        if (GetWDGeneration(oldFile, true) != WD_GENERATION_PREVIOUS)
            Fail(oldFile + " is no data file of the previous generation");
        const std::string path = ResolveDataFile(m_Into, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load();
        CNode* pParent = m_pParent->count() ? session.Find(m_Parent) : session.GetRoot();
        CNode* pTopic = InsertFileDataInto(pParent, -1, oldFile, "");
        auto* pElement = dynamic_cast<CElement*>(pTopic);
        if (!pElement)
            Fail("The items of " + oldFile + " could not be inserted");
        session.Save();
        std::printf("%s\n", pElement->GetID().GetIDString().c_str());
        return kExitDone;
    }

    int RunSettings()
    {
        CHostOptions hostOptions;
        CDataFileDocument document(&hostOptions);
        CLegacyImport converter;
        const std::string path = std::filesystem::absolute(m_Settings).lexically_normal().string();
        const std::string target = GetAssertFileDirectory() + GetIniFileName();
        if (FAILED(converter.LoadINI(document.GetDocument(), path)))
            Fail("Cannot read the settings file " + path);
        // The old saved searches live only in the settings: the document
        // that took them in is let go unsaved.
        hostOptions.WriteFolders(document.GetDocument().GetFolderMgr());
        // A first run has no settings folder yet.
        if (!xdg::MakeFolders(xdg::GetSettingsFolder()) || !hostOptions.Save())
            Fail("Cannot write the settings file " + target);
        std::printf("%s: settings migrated into %s\n", EscapeControls(path).c_str(), EscapeControls(target).c_str());
        return kExitDone;
    }

    int RunFile()
    {
        const std::string oldFile = std::filesystem::absolute(m_Old).lexically_normal().string();
        const std::string newFile = std::filesystem::absolute(m_New).lexically_normal().string();
        if (!Exists(oldFile))
            Fail("No file at " + oldFile);
        if (Exists(newFile))
            Fail("A file exists already at " + newFile);
        // Closing the new file leaves its ".bak" beside it.
        const std::string backup = newFile + ".bak";
        const bool hadBackup = Exists(backup);
        std::string error;
        bool done = false;
        {
            CHostOptions hostOptions;
            CDataFileDocument document(&hostOptions);
            if (FAILED(document.Create(newFile)))
                Fail("Cannot create the data file " + newFile);
            document.GetFileItem()->SetFilePathWD2(oldFile);
            CConsoleProgress progress(stderr);
            CInterruptHandler interrupt;
            CLegacyImport converter;
            converter.SetProgressInterface(&progress);
            HRESULT hr = converter.Load(document.GetDocument(), nullptr);
            converter.SetProgressInterface(nullptr);
            progress.EndLine();
            if (SUCCEEDED(hr) && SUCCEEDED(document.Save())) {
                old_qb::CItemFaultInfoList faults;
                converter.GetFaults(faults);
                for (const old_qb::CItemFaultInfo& fault : faults) {
                    std::string where = fault.HasParent() ? " in " + fault.GetParentTypeName() + " \"" +
                                                                StoredBytesToUtf8(fault.GetParentCaption()) + "\""
                                                          : std::string();
                    std::fprintf(stderr, "qbx: not converted: %s \"%s\"%s\n", fault.GetItemTypeName().c_str(),
                                 EscapeControls(StoredBytesToUtf8(fault.GetItemCaption())).c_str(),
                                 EscapeControls(where).c_str());
                }
                std::printf("%s %s\n", EscapeControls(newFile).c_str(),
                            document.GetFileItem()->GetInternalFileID().GetIDString().c_str());
                done = true;
            } else if (g_bInterrupted) {
                error = "The import was cancelled";
            } else {
                converter.GetErrorMessage(error);
                if (error.empty())
                    error = "Cannot import " + oldFile;
            }
        }
        if (!done) {
            // Nothing of a failed import stays behind.
            RemoveFile(newFile);
            if (!hadBackup)
                RemoveFile(backup);
            Fail(error);
        }
        return kExitDone;
    }

    std::string m_Old, m_New, m_Settings, m_Into, m_Parent;
    CLI::Option* m_pOld = nullptr;
    CLI::Option* m_pNew = nullptr;
    CLI::Option* m_pSettings = nullptr;
    CLI::Option* m_pInto = nullptr;
    CLI::Option* m_pParent = nullptr;
};

const CCommandDeclaration kImport {{"import",
                                    "make a data file from one of the previous generation, or carry its settings over",
                                    "qbx import ~/old/notes.wd2 ~/notes.wd3", MakeCommand<CImportCommand>}};

// --- Forms and databases ----------------------------------------------------------------

// The form or database item named on the command line.
CElement* FindForm(CSession& session, const std::string& path, const std::string& text, bool bChange)
{
    CElement* pItem = bChange ? FindChangeable(session, path, text) : session.Find(text);
    if (pItem->GetNodeType() != NT_DATABASE && pItem->GetNodeType() != NT_FORM)
        Fail("The item " + text + " is no form or database");
    return pItem;
}

struct CFieldKindName {
    const char* name;
    int kind;
};
constexpr CFieldKindName kFieldKinds[] = {{"text", 15},  {"number", 16}, {"currency", 17}, {"combo", 19},
                                          {"check", 20}, {"date", 21},   {"any", 24}};

class CFieldCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        std::string kinds;
        for (const CFieldKindName& kind : kFieldKinds)
            kinds += std::string(kinds.empty() ? "" : ",") + kind.name;
        app.add_option("-k,--kind", m_Kind, "the kind of field")->type_name("{" + kinds + "}")->required();
        app.add_option("-c,--caption", m_Caption, "the field's name")->required();
        m_pChoices = app.add_option("--choices", m_Choices, "a combo field's choices, separated by |");
        DeclareConvert(app, m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        for (const CFieldKindName& kind : kFieldKinds) {
            if (m_Kind == kind.name)
                m_nKind = kind.kind;
        }
        if (m_nKind == 0)
            throw CUsageError("Fields of kind '" + m_Kind + "' cannot be added");
        if (m_pChoices->count() && m_nKind != 19)
            throw CUsageError("--choices is for combo fields");
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pForm = FindForm(session, path, m_Item, true);
        for (CDBField* pOther : forms::GetFields(*pForm)) {
            if (pOther->GetCaption() == m_Caption)
                Fail("The item " + m_Item + " has a field " + m_Caption + " already");
        }
        auto* pField = dynamic_cast<CDBField*>(session.GetDocument().CreateNode(static_cast<NODETYPE>(m_nKind), true));
        if (!pField)
            Fail("Cannot make a " + m_Kind + " field");
        pField->SetCaption(m_Caption);
        if (m_pChoices->count()) {
            std::vector<std::string> choices;
            std::size_t from = 0;
            for (std::size_t bar; (bar = m_Choices.find('|', from)) != std::string::npos; from = bar + 1)
                choices.push_back(m_Choices.substr(from, bar - from));
            choices.push_back(m_Choices.substr(from));
            pField->ChangeAllComboValue(choices, std::vector<std::int32_t>(choices.size(), -1), -1, false);
        }
        auto* pFormBase = dynamic_cast<CFormBase*>(pForm);
        const int nRecords = pFormBase ? pFormBase->GetCountRecord() : 0;
        if (!pFormBase || !pFormBase->AddField(pField))
            Fail("Cannot add a field to the item " + m_Item);
        // The first field brings a first record; the command adds records
        // only when asked (qbx record).
        if (pFormBase->IsDatabase() && nRecords == 0 && pFormBase->GetCountRecord() == 1) {
            CNode* pFirst = pFormBase->GetRecord(0);
            pFormBase->RemoveRecord(0);
            session.GetDocument().DeleteNodeRaw(pFirst, false, true);
        }
        session.Save();
        std::printf("%s\n", pField->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_Kind, m_Caption, m_Choices;
    int m_nKind = 0;
    bool m_bConvert = false;
    CLI::Option* m_pChoices = nullptr;
};

const CCommandDeclaration kField {{"field", "add a field to a form or database and print its identifier",
                                   "qbx field ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --kind date "
                                   "--caption Born",
                                   MakeCommand<CFieldCommand>}};

// A date as the command line gives it: YYYY-MM-DD, or the user's short layout.
bool ParseFieldValue(CDBValue& value, const std::string& text)
{
    if (value.GetValueType() == cpvtDate && text.size() == 10 && text[4] == '-' && text[7] == '-') {
        CDate date(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                   std::atoi(text.substr(8, 2).c_str()));
        if (!date.IsValid())
            return false;
        value.SetValue(date, false);
        return true;
    }
    value.SetCommonValue(text);
    return text.empty() || value.GetIncludeValue();
}

class CRecordCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        app.add_option("VALUES", m_Values, "NAME=VALUE for each field to fill")->type_name("");
        DeclareConvert(app, m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        for (const std::string& pair : m_Values) {
            if (pair.find('=') == std::string::npos)
                throw CUsageError("Not NAME=VALUE: " + pair);
        }
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pForm = FindForm(session, path, m_Item, true);
        const std::vector<CDBField*> fields = forms::GetFields(*pForm);
        // Every value is parsed before anything changes.
        std::vector<std::pair<CDBField*, CDBValue>> values;
        for (const std::string& pair : m_Values) {
            const std::string name = pair.substr(0, pair.find('='));
            const std::string text = pair.substr(pair.find('=') + 1);
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&](const CDBField* pField) { return pField->GetCaption() == name; });
            if (it == fields.end())
                Fail("The item " + m_Item + " has no field " + name);
            CDBValue value = (*it)->GetDefaultDBValue();
            if (!ParseFieldValue(value, text))
                Fail("'" + text + "' is no value of the field " + name);
            values.emplace_back(*it, value);
        }
        CQBXID id;
        int nRecord = 0;
        auto* pFormBase = dynamic_cast<CFormBase*>(pForm);
        if (!pFormBase)
            Fail("The item " + m_Item + " is no form or database");
        if (pFormBase->IsDatabase()) {
            // A record is an item of the tree, one level below its database.
            CheckRoomBelow(*pFormBase, m_Item, nullptr);
            if (!pFormBase->AddRecord())
                Fail("Cannot make a record");
            nRecord = pFormBase->GetCountRecord() - 1;
            id = pFormBase->GetRecord(nRecord)->GetID();
        } else {
            id = pForm->GetID();
        }
        for (auto& [pField, value] : values)
            pField->SetDBValue(nRecord, value);
        session.Save();
        std::printf("%s\n", id.GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_Item;
    std::vector<std::string> m_Values;
    bool m_bConvert = false;
};

const CCommandDeclaration kRecord {{"record", "add a record to a database (fill a form) and print its identifier",
                                    "qbx record ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} Name=Ada "
                                    "Born=1815-12-10",
                                    MakeCommand<CRecordCommand>}};

class CExportCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        CLI::App& app = line.GetApp();
        m_pOut = app.add_option("OUT", m_Out, "the dBASE table to write (a memo file goes beside it)");
        m_pText = app.add_option("--text", m_Text, "write delimited text into this file instead");
        app.add_option("--separator", m_Separator, "the separator of the delimited text (default ,)");
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        if (m_pOut->count() == m_pText->count())
            throw CUsageError("Give either OUT.dbf or --text OUT");
        if (m_Separator.size() != 1)
            throw CUsageError("The separator is one character");
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Inspect);
        session.Load();
        CElement* pForm = FindForm(session, path, m_Item, false);
        RefuseToWriteOver(path, m_pText->count() ? m_Text : m_Out);
        if (m_pText->count()) {
            forms::ExportToTextFile(*pForm, m_Text, m_Separator[0]);
            return kExitDone;
        }
        CExportDBF exporter(pForm, m_Out);
        if (!exporter.Export())
            Fail("Nothing was exported to " + m_Out);
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_Out, m_Text, m_Separator = ",";
    CLI::Option* m_pOut = nullptr;
    CLI::Option* m_pText = nullptr;
};

const CCommandDeclaration kExport {{"export", "write a database into a dBASE III table, or as delimited text",
                                    "qbx export ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} people.dbf",
                                    MakeCommand<CExportCommand>}};

// --- Reminders and alarms -----------------------------------------------------------------

class CRemindCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.GetApp().add_option("WHEN", m_When, "the local time the reminder falls due (YYYY-MM-DD HH:MM), or none")
            ->required();
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        if (m_When != "none")
            m_Time = ParseLocalTime(m_When, "WHEN");
        else
            m_Time.SetStatus(COleDateTime::invalid);
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        // Writing the reminders would replace the ones that did not read.
        CTicklerManager& ticklers = session.GetDocument().GetTicklerManager();
        WriteOverUnread(session, path, ticklers, "its reminders are left as they are", m_bConvert);
        ticklers.SetTicklerTime(pItem->GetID(), m_Time);
        session.Save();
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_When;
    COleDateTime m_Time;
    bool m_bConvert = false;
};

const CCommandDeclaration kRemind {{"remind", "set when an item's reminder falls due (or take it away with none) and save the file",
                                    "qbx remind ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} '2027-03-01 09:00'",
                                    MakeCommand<CRemindCommand>}};

// The phone copy of a data file: the mark, writing the copy, and reading
// back the to-do marks the phone set.
class CPhoneCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.GetApp()
            .add_option("WORDS", m_Words,
                        "[FILE] and what to do: on (keep the file for the phone), off, sync (write FILE.wda and "
                        "its copy in the sync folder when they are out of date) or read (take the to-do marks of "
                        "FILE.wda)")
            ->type_name("")
            ->expected(1, 2)
            ->required();
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        m_Action = m_Words.back();
        if (m_Action != "on" && m_Action != "off" && m_Action != "sync" && m_Action != "read")
            throw CUsageError("What to do must be on, off, sync or read, not '" + m_Action + "'");
        if (m_Words.size() == 2)
            m_File = m_Words.front();
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const bool bWrites = m_Action != "sync";
        CSession session(path, bWrites ? CDataFileDocument::Access::Write : CDataFileDocument::Access::Inspect);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CFileNode* pFile = session.GetRoot();
        const std::string shown = EscapeControls(path);
        if (m_Action == "on" || m_Action == "off") {
            const bool on = m_Action == "on";
            if (pFile->IsAndroidFile() != on) {
                pFile->SetAndroidFile(on);
                pFile->SetDirty(true, true, true);
                session.Save();
            }
            std::printf("%s is %s\n", shown.c_str(), on ? "kept for the phone" : "not kept for the phone");
            return kExitDone;
        }
        if (!pFile->IsAndroidFile())
            Fail(path + " is not kept for the phone (qbx phone " + path + " on)");
        std::string why;
        if (m_Action == "sync") {
            bool bWritten = false;
            if (!pFile->AndroidSync(bWritten, why))
                Fail(why);
            std::printf("%s %s\n", EscapeControls(pFile->GetAndroidCopyPath()).c_str(),
                        bWritten ? ("written, and copied into " + EscapeControls(pFile->GetAndroidSyncInfo()->csSyncFolder))
                                       .c_str()
                                 : "is up to date");
            return kExitDone;
        }
        int nMarked = 0, nUnknown = 0;
        if (!pFile->LoadAndroidData(nMarked, nUnknown, why))
            Fail(why);
        if (nMarked > 0)
            session.Save();
        std::printf("%d %s marked to do from %s", nMarked, nMarked == 1 ? "item" : "items",
                    EscapeControls(pFile->GetAndroidCopyPath()).c_str());
        if (nUnknown > 0)
            std::printf("; %d of its records %s no item of the file", nUnknown, nUnknown == 1 ? "names" : "name");
        std::printf("\n");
        return kExitDone;
    }

private:
    std::vector<std::string> m_Words;
    std::string m_File, m_Action;
    bool m_bConvert = false;
};

const CCommandDeclaration kPhone {{"phone", "keep a data file for the phone (on, off), write its copy (sync) or read back the to-do marks set on the phone (read)",
                                   "qbx phone ~/notes.wd3 sync", MakeCommand<CPhoneCommand>}};

std::string LocalTimeText(const COleDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                  t.GetMinute());
    return text;
}

class CDueCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_flag("--ack", m_bAck,
                               "handle what is due: reminders fall due, alarms are turned off for their occurrence, "
                               "and the file is saved");
        DeclareConvert(line.GetApp(), m_bConvert);
        line.DeclareRaw(m_bRaw);
    }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, m_bAck ? CDataFileDocument::Access::Write : CDataFileDocument::Access::Inspect);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        if (m_bAck && session.GetRoot()->IsFileReadOnly())
            Fail("The data file " + path + " is open read-only");
        CQBX& doc = session.GetDocument();
        const Output output = m_bRaw ? Output::Raw : Output::Escaped;
        auto text = [output](const std::string& s) { return output == Output::Raw ? s : EscapeControls(s); };
        // What did not read cannot be listed: say so beside the list.
        for (const CSaveLoad::UnreadStream& stream : session.GetSaveLoad().GetUnreadStreams())
            std::fprintf(stderr, "qbx due: the data file %s is damaged: %s\n", EscapeControls(path).c_str(),
                         EscapeControls(UnreadStreamText(stream)).c_str());

        CTicklerManager& ticklers = doc.GetTicklerManager();
        const std::vector<CQBXID> reminders = ticklers.GetDueTicklers();
        for (const CQBXID& id : reminders) {
            const CElement* pItem = session.GetFile().Find(id);
            const CTicklerData* pData = ticklers.GetTickler(id);
            if (!pItem || !pData)
                continue;
            std::printf("reminder %s %s %s\n", id.GetIDString().c_str(), LocalTimeText(pData->GetDueTime()).c_str(),
                        text(pItem->GetTextForDisplayCaption(true)).c_str());
        }
        std::vector<CCalendarNode::CAlarmedTask> alarms;
        std::vector<CCalendarNode*> calendars;
        CCalendarManager& manager = doc.GetCalendarManager();
        manager.GetCalendarList(calendars);
        for (CCalendarNode* pCalendar : calendars) {
            if (!pCalendar->IsSelfOrDescendantOfRecycleBin())
                pCalendar->CheckAlarms(alarms, false);
        }
        const CQBXOptions* pOptions = doc.GetOptions();
        for (const CCalendarNode::CAlarmedTask& alarm : alarms) {
            std::printf("%s %s %s %s\n", alarm.m_eType == AT_WARNING ? "warning" : "alarm",
                        alarm.m_TaskID.GetIDString().c_str(), LocalTimeText(alarm.m_odtAlarm).c_str(),
                        text(alarm.m_pTask->GetNote()).c_str());
        }
        if (!m_bAck)
            return kExitDone;
        // The mail of a task waits for a mailer, which qbx does not have.
        for (const CCalendarNode::CAlarmedTask& alarm : alarms) {
            const CDate& done = alarm.m_pTask->GetJobAtAlarmDoneDate();
            if (alarm.m_eType == AT_ALARM && pOptions && pOptions->GetEMailTask() && alarm.m_pTask->GetEMailByAlarm() &&
                (done.IsNull() || done < CDate(alarm.m_odtAlarm)))
                std::printf("not sent: the mail of task %s (qbx has no mailer)\n", alarm.m_TaskID.GetIDString().c_str());
        }
        ticklers.CheckTicklers();
        // As the idle check and then a click on the alarm icon for every
        // alarm that goes on: each is turned off for its occurrence.
        ui::CRecordingFrame frame;
        manager.SetQBXFrame(&frame);
        for (std::size_t n = 0; n <= 2 * alarms.size(); ++n) {
            if (!manager.IsAlarm())
                manager.CheckAlarm(false);
            if (!manager.IsAlarm())
                break;
            manager.OnClickAlarmIcon();
        }
        manager.StopAlarm();
        manager.SetQBXFrame(nullptr);
        session.Save();
        return kExitDone;
    }

private:
    std::string m_File;
    bool m_bAck = false, m_bConvert = false, m_bRaw = false;
};

const CCommandDeclaration kDue {{"due", "list the reminders and task alarms and warnings due now; with --ack handle them and save the file",
                                 "qbx due ~/notes.wd3", MakeCommand<CDueCommand>}};

}  // namespace

}  // namespace qbxhost
