// The commands of qbx on the items of a data file: listed, searched, added,
// removed, written out, restored, moved, copied, changed into another kind
// and shown. Each command declares its arguments beside its code, opens the
// data file into a document of its own, does its work and closes the file
// again; results go to the standard output, failures are raised
// (CQBXException) for the command line to print.
#include "host/CommandSession.h"

#include "host/PasswordSource.h"
#include "host/common/KindChange.h"
#include "host/common/ShownCaption.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageData.h"
#include "foundation/HTML2Text.h"
#include "corestore/managers/UserRequestMgr.h"
#include "corestore/remote/RemoteFile.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/Message.h"
#include "corestore/texts/HTMLPictureSources.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/search/Search.h"
#include "corestore/tree/NodeVector.h"
#include "foundation/QBXException.h"
#include "plaintools/StringUtils.h"
#include "platform/fsutil/fsutil.h"
#include "platform/fsutil/filesystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <span>
#include <vector>
#include <sys/stat.h>

namespace qbxhost {

namespace {

// Prints one line of the tree; tree and search both print through here, so an item reads alike in
// both. The item that equals pRoot is special: its kind is shown as "File" and its identifier is
// the file's internal one, not the node's own. The comparison is by address, so a mounted data
// file below the root is shown as an ordinary item.
void PrintItemLine(std::FILE* out, const CElement& item, int level, const CFileNode* pRoot, Output output)
{
    std::string kind = &item == pRoot ? std::string("File") : item.NodeTypeName();
    CQBXID id = &item == pRoot ? pRoot->GetInternalFileID() : item.GetID();
    // The "%*s" with an empty string makes the indentation: it pads to level * 2 columns, so level
    // 0 starts at the margin and level 3 gets six spaces. The caption passes through Shown last,
    // so that --raw decides how it reaches the terminal.
    std::fprintf(out, "%*s%s %s %s\n", level * 2, "", kind.c_str(), id.GetIDString().c_str(),
                 Shown(ShownCaption(item), output).c_str());
}

// Prints the item before its children, depth first, each level two columns further in. It walks
// child collection 0; a child that is no CElement is skipped together with what lies below it.
void PrintItem(std::FILE* out, const CElement& item, int level, const CFileNode* pRoot, Output output)
{
    PrintItemLine(out, item, level, pRoot, output);
    for (int i = 0; i < item.GetChildrenCount(0); ++i) {
        if (auto* pChild = dynamic_cast<const CElement*>(item.GetNode(i, 0)))
            PrintItem(out, *pChild, level + 1, pRoot, output);
    }
}

// Lists the entries of every folder link of the data file one level deep
// (their subfolders are shown, not opened); nothing of it is saved.
void ListFolderLinks(CElement& root)
{
    // Works in two passes: first the links are collected, then they are expanded. Expanding a link
    // gives it new children, and collecting beforehand keeps those out of the walk, which is what
    // holds the listing to one level.
    std::vector<CFolderLinkNode*> links;
    std::vector<CElement*> pending {&root};
    while (!pending.empty()) {
        // The pending items form a stack, so links are found in no particular tree order. That
        // does not show in the output, since PrintItem walks the tree afresh once all the links
        // are expanded.
        CElement* pItem = pending.back();
        pending.pop_back();
        if (auto* pLink = dynamic_cast<CFolderLinkNode*>(pItem)) {
            links.push_back(pLink);
            // A link's own children are not walked, so a folder link standing below another link
            // is not expanded.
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

// Prints the whole data file. The file is opened with Inspect access and Run has no Save, so the
// entries that ListFolderLinks adds to the tree stay in memory and go when the session ends.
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
        // Must come before PrintItem, which prints only the children that are in the tree by then.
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

// The whole query language and the matching rules, as the search keys read
// them; qbx(1) is made from this help.
const char* const kQueryLanguage =
    "The query language:\n"
    "  red roses       every word must occur (an implicit AND); a word is found inside\n"
    "                  longer words (\"rose\" in \"roses\") unless --words\n"
    "  a AND b  a & b  a && b     both\n"
    "  a OR b   a | b  a || b     either\n"
    "  NOT a    ! a               not a: NOT binds tightest, then AND, then OR, all\n"
    "                  from the left (\"a OR b c\" is \"a OR (b AND c)\"; \"a NOT b\" is\n"
    "                  \"a AND NOT b\")\n"
    "  ( )             groups\n"
    "  \"red roses\"  'red roses'   one word with its spaces; a quote opens only at the\n"
    "                  start of a word (\"don't\" is one word), an unclosed one runs to the end\n"
    "  ?               any one character (\"r?se\" finds rose and rise, not rse), also with\n"
    "                  --phrase; \\? is a question mark and \\\\ a backslash; a quote behind a\n"
    "                  backslash neither opens nor ends quotes, and the backslash stays\n"
    "  @TEXT == word   the caption or the text (what a bare word searches)\n"
    "  @BODY == word   the text only; @CAPTION == word: the caption only;\n"
    "                  @BODYCAP == word: caption and text; <> (or !=) instead of ==\n"
    "                  finds what lacks the word; == may be written =\n"
    "  @DATE == 1/2/2025         a date written in the text (three groups of digits with\n"
    "                  any punctuation between them), in your short date layout\n"
    "  @DATECRE >= 1/2/2025      created (@DATEMOD: changed) then or later; dates and\n"
    "                  times take ==, <>, <, <=, > and >=\n"
    "AND, OR and NOT are operators in any letter case, but never inside a longer word\n"
    "(\"brand\" and \"Andy\" are words). The characters & | ! = < > ( ) are operators\n"
    "wherever they stand outside quotes: \"AT&T\" is AT AND T, \"x!y\" is x AND NOT y,\n"
    "and \"x!\" does not parse; quote such words ('AT&T', 'x!').\n"
    "Matching: without --case, letters are compared one at a time by their simple\n"
    "capital (i, I and the dotless i match; a long s matches s and S); \u00df matches\n"
    "neither ss nor SS, accents count (\u00e9 is not e), and a precomposed \u00e9 differs\n"
    "from e followed by a combining accent. --words takes a\n"
    "match only where no letter or digit stands right before or after it.";

// Reads what opening a file to inspect reads, each item's own stream, but
// for the notes whose text the tree keeps: that text is all a search of
// them reads, unless it asks for sizes, which reading changes.
void ReadForSearch(CElement& item, bool bSizes)
{
    // Skips loading just when three things hold: sizes are not searched, the item is a note, and
    // the note keeps its search text. Any other item gets MakeSureLoaded, so that the search does
    // not meet unread content.
    auto* pNote = dynamic_cast<CNoteNode*>(&item);
    if (bSizes || !pNote || !pNote->IsSearchTextKept())
        item.MakeSureLoaded();
    // Descends through GetChildrenAllCount and GetNodeAll rather than collection 0 as PrintItem
    // does. The children are visited even where the item itself was not loaded.
    for (int i = 0; i < item.GetChildrenAllCount(); ++i)
        if (auto* pChild = dynamic_cast<CElement*>(item.GetNodeAll(i)))
            ReadForSearch(*pChild, bSizes);
}

// Runs one query over the file in a fixed order: load the tree on demand, parse the query, read
// what the search needs, search, then look up the identifiers found and print them. Declare and
// Check settle the arguments before the file is opened.
class CSearchCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        // The query language goes in front of the footer already set; get_footer is read while the
        // argument is built, so the earlier footer is kept and not overwritten.
        app.footer(std::string(kQueryLanguage) + "\n\n" + app.get_footer());
        app.add_flag("--phrase", m_bPhrase,
                     "search for QUERY as one text: no operators, quotes or fields; ? and \\ keep their meaning");
        app.add_flag("--case", m_bCase, "match letter case");
        app.add_flag("--words", m_bWords, "match whole words only");
        line.DeclareRaw(m_bRaw);
        // QUERY is declared ahead of the data file because CLI11 fills positional arguments in the
        // order of their declaration: the command line reads "search QUERY FILE", while the other
        // commands here take the file first.
        app.add_option("QUERY", m_Query, "what to search for")->required();
        line.DeclareDataFile(m_File);
    }
    void Check() override
    {
        // The required() on QUERY only makes sure that the argument was given. A query of blanks
        // such as "  " passes that and is refused here, before a file is opened.
        if (m_Query.find_first_not_of(" \t\r\n") == std::string::npos)
            throw CUsageError("QUERY is empty: say what to search for");
    }
    int Run() override
    {
        CSession session(ResolveDataFile(m_File, DefaultFile::Use), CDataFileDocument::Access::Inspect);
        // Set before Load, as it governs how Load reads. With it the items' contents are left for
        // ReadForSearch to fetch, which can then pass over the notes that need no reading.
        session.GetSaveLoad().SetLoadOnDemand(true);
        session.Load();
        CSearchOptions options;
        options.m_eSearchType = m_bPhrase ? CSearchOptions::stPhrase : CSearchOptions::stQuery;
        options.m_bCaseSensitive = m_bCase;
        options.m_bWholeWordsOnly = m_bWords;
        options.m_sKey = m_Query;
        CSearch search;
        CDataFileDocument& file = session.GetFile();
        CElement* pRoot = session.GetRoot();
        // Lets the search turn identifiers into items. The root is compared by its own identifier
        // first and everything else is looked up in the file; the printing loop below repeats the
        // same rule. Both captures refer to objects of this session and must not outlive it.
        search.SetResolver([&file, pRoot](const CQBXID& id) { return id == pRoot->GetID() ? pRoot : file.Find(id); });
        // Parses the query before any item is read: a bad one fails at once, and only a parsed one
        // can tell through IsItemSizeSearched whether sizes matter, which the reading below
        // depends on.
        if (!search.StartSearch(session.GetRoot(), options, true)) {
            int error = search.GetKeyError();
            Fail(std::string("The query does not parse (error ") + std::to_string(error) +
                 "): " + DescribeQueryError(error));
        }
        ReadForSearch(*pRoot, search.IsItemSizeSearched());
        search.RunSearch();
        // The search answers with identifiers, not items, so each is resolved again for printing.
        // One that no longer resolves is passed over silently, and no match at all prints nothing
        // and still ends with kExitDone.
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

// Name, summary, example line and factory of the command. The query in the example is in single
// quotes so that the shell passes it on as one argument.
const CCommandDeclaration kSearch {{"search", "search the whole data file and list the matching items as tree does",
                                    "qbx search 'roses OR tulips' ~/notes.wd3", MakeCommand<CSearchCommand>}};

// The kinds of item that add makes, as the command line names them.
using CAddableKind = qbxhost::SKindName;
// The names are what a user types after --kind, and this one table feeds the help text, the
// validator and the lookup in CAddCommand::Check. A kind added here also needs its option rules in
// Check, a place in TakesFile if it takes --file, and a Visit if the options fill its content.
constexpr CAddableKind kAddableKinds[] = {{"topic", NT_TOPIC},       {"note", NT_NOTE},           {"database", NT_DATABASE},
                                          {"form", NT_FORM},         {"attachment", NT_ATTACHMENT}, {"image", NT_IMAGE},
                                          {"filelink", NT_FILE_LINK}, {"task", NT_CALENDAR_TASK},
                                          {"folderlink", NT_FOLDER_LINK}, {"filemanager", NT_FILE_MANAGER},
                                          {"datafile", NT_FILE},         {"report", NT_REPORT},
                                          {"divider", NT_DIVIDER},       {"htmlnote", NT_HTML_NOTE},
                                          {"webpage", NT_WEB_PAGE},      {"delivery", NT_DELIVERY},
                                          {"filter", NT_EMAIL_FILTER}, {"ole", NT_OLE}};

// A --kind option over a table of kinds: the kinds listed once, in its type name, and a kind the
// table lacks named in the user's words ("Items of kind 'x' " + refusal).
CLI::Option* DeclareKindOption(CLI::App& app, std::string& kind, std::span<const CAddableKind> kinds,
                               const std::string& description, const std::string& refusal)
{
    // Joins the names with commas for the help, so a table of topic and note reads "{topic,note}".
    // The text is built once, when the option is declared.
    std::string names;
    for (const CAddableKind& each : kinds)
        names += std::string(names.empty() ? "" : ",") + each.name;
    // The validator answers an empty string for a known name, which CLI11 takes as valid, and an
    // error text otherwise: "--kind mail" for add gives "Items of kind 'mail' cannot be added
    // yet". The refusal is copied into the lambda, but the span still points at the caller's
    // table, which has to live until parsing is over.
    auto known = CLI::Validator(
        [kinds, refusal](std::string& text) {
            for (const CAddableKind& each : kinds) {
                if (text == each.name)
                    return std::string();
            }
            return text.empty() ? std::string("a kind is needed") : "Items of kind '" + text + "' " + refusal;
        },
        "", "");
    // As the option is required and checked, a command that gets as far as its Check holds a name
    // from the table.
    return app.add_option("-k,--kind", kind, description)->type_name("{" + names + "}")->required()->check(known);
}

// Whether --file names a file on an FTP or HTTP server.
bool IsRemoteUrl(const std::string& path)
{
    // A prefix test: rfind with position 0 can match only at the start of the path. The comparison
    // minds letter case, so a scheme counts only in small letters, and anything else is treated as
    // a local path.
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
        // The bool that says whether to keep the password is left unnamed and untouched, so it
        // stays as the caller set it; PrepareRemote starts it at false. A false answer means that
        // no password was obtained, and PrepareRemote then fails.
        return ReadPassword("Password for " + user + " at " + m_Shown + ":", password);
    }

private:
    std::string m_Shown;
};

// Takes the URL into the remote file and answers it as shown, without its
// credentials. A user named before an '@' without a password is asked for
// one through the document's request manager.
std::string PrepareRemote(CRemoteFile& remote, const std::string& url, CQBX& doc, bool bPasswordInClear)
{
    // ParseUrl comes first because the flag, the user and the shown URL below all build on what it
    // took from the address.
    if (!remote.ParseUrl(url))
        Fail("The URL is not an ftp, ftps, http or https one");
    remote.SetFlag(CRemoteFile::kAllowPasswordInClear, bPasswordInClear);
    std::string shown = remote.GetUrl();
    // Finds the part between "://" and the next slash. Searching backwards for '@' from that
    // slash, or from the end where there is none, keeps an '@' in the path from being taken for
    // the end of a user name.
    const std::size_t nScheme = shown.find("://") + 3;
    const std::size_t nAuthority = shown.find('/', nScheme);
    const std::size_t at = shown.rfind('@', nAuthority == std::string::npos ? shown.size() : nAuthority);
    if (remote.GetUserID().empty() && at != std::string::npos && at >= nScheme) {
        remote.SetUserID(shown.substr(nScheme, at - nScheme));
        shown.erase(nScheme, at + 1 - nScheme);
        remote.SetUrl(shown);
    }
    // Asks only when there is a user without a password. A URL with both, or with neither, goes on
    // without a question.
    if (!remote.GetUserID().empty() && remote.GetPassword().empty()) {
        CTerminalCredentials terminal(shown);
        CUserRequestMgr& requests = doc.GetRequestMgr();
        // The earlier client is remembered and put back right after the question, also when none
        // was given, because the terminal client lives on this block's stack and the request
        // manager would otherwise keep a pointer to a dead object.
        CRemoteFileUserRequestClient* pBefore = requests.GetRemoteFileUserRequestClient();
        requests.SetRemoteFileUserRequestClient(&terminal);
        std::string user = remote.GetUserID();
        std::string password;
        bool bKeep = false;
        const bool bGiven = requests.FireConfirmAuthentication(user, bKeep, password);
        requests.SetRemoteFileUserRequestClient(pBefore);
        if (!bGiven)
            Fail("No password was given for " + shown);
        // The user name is set again, since FireConfirmAuthentication takes it by reference and
        // the answer may differ from what the URL gave.
        remote.SetUserID(user);
        remote.SetPassword(password);
        remote.SetFlag(CRemoteFile::kSavePassword, bKeep);
        // Overwrites this function's own copy of the password, now that the remote file has been
        // given it.
        std::fill(password.begin(), password.end(), '\0');
    }
    return shown;
}

// Downloads the URL into a new private temporary file and answers its name.
// Why a transfer may have failed, in the words the user can act on.
std::string WhyNotTransferred(const CRemoteFile& remote, const char* reasons)
{
    std::string why = reasons;
    if (remote.GetUrl().rfind("ftp://", 0) == 0 && !remote.GetUserID().empty() &&
        !remote.IsFlag(CRemoteFile::kAllowPasswordInClear))
        why += ", or it offers no TLS for the password (--password-in-clear sends it anyway)";
    return why;
}

// Fetches the URL into a temporary file and answers its local name. The file then belongs to the
// caller, who has to remove it, as Visit(CImageNode&) does right after reading the picture. A
// failed download is raised here and never answered as an empty name.
std::string DownloadRemote(CRemoteFile& remote, const std::string& url, CQBX& doc, bool bPasswordInClear)
{
    const std::string shown = PrepareRemote(remote, url, doc, bPasswordInClear);
    std::string local;
    if (!remote.Download(local, false, false, false))
        Fail("Cannot download " + shown + " (" +
             WhyNotTransferred(remote, "the server refused it, it is not there, or its certificate is not trusted") +
             ")");
    return local;
}

// The choice for ftp:// servers without TLS.
void DeclarePasswordInClear(CLI::App& app, bool& bPasswordInClear)
{
    // Shared by add, which downloads, and get, which uploads. The flag ends up in PrepareRemote as
    // kAllowPasswordInClear.
    app.add_flag("--password-in-clear", bPasswordInClear,
                 "send the password to an ftp:// server that offers no TLS, in clear, where anyone on the way can "
                 "read it");
}

// Whether the kind holds, or points at, a file given by --file.
// What a file or folder is called, as a caption shows it ("notes/" gives "notes").
std::string ShownName(const std::string& path)
{
    // The path is made absolute first so that relative forms get a real name: in /home/u, "."
    // becomes "/home/u/" and is called "u". A normalised path that ends in a slash has an empty
    // file name, which is why its parent is taken; "/" itself gives an empty name.
    std::filesystem::path normal = std::filesystem::absolute(path).lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    return normal.filename().string();
}

// The one place that says which kinds go with --file. CAddCommand::Check reads it both ways, to
// demand the option and to refuse it, and Run reads it to take a caption from the file's name.
bool TakesFile(NODETYPE type)
{
    return type == NT_ATTACHMENT || type == NT_IMAGE || type == NT_FILE_LINK || type == NT_FOLDER_LINK ||
           type == NT_FILE_MANAGER || type == NT_FILE || type == NT_HTML_NOTE || type == NT_OLE;
}

// A web page's address: a web address, as a user types one.
bool IsWebAddress(const std::string& url)
{
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t length = std::strlen(scheme);
        if (url.size() > length && strncasecmp(url.c_str(), scheme, length) == 0)
            return url.find_first_of(" \t\r\n") == std::string::npos;
    }
    return false;
}

// The same file by its canonical path (links and "." resolved).
bool SameFile(const std::string& a, const std::string& b)
{
    // weakly_canonical also takes paths whose last parts do not exist. If either path cannot be
    // resolved, the two count as different.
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
    // The path is made absolute because it is stored in the item, and a relative one would change
    // its meaning with the directory qbx is started from.
    const std::string path = std::filesystem::absolute(given).lexically_normal().string();
    CElement::TraverseElements(session.GetRoot(), [&](CElement* pElement) {
        auto* pFile = dynamic_cast<CFileNode*>(pElement);
        // The root is compared by the session's path and a mounted file by the path in its node.
        // SameFile resolves links, so a second way of naming a file already in the tree is caught
        // too.
        if (pFile && SameFile(pFile == session.GetRoot() ? session.GetPath() : pFile->GetFilePath(), path))
            Fail(path + " is in the tree of " + session.GetPath() + " already");
        // Returning true lets the traversal go on to the next element; a match does not return but
        // leaves through Fail.
        return true;
    });
    // The second session opens the file only to inspect it and ends with this function. Loading it
    // comes before the item is changed, so a file that cannot be loaded leaves the item without a
    // path.
    CSession probe(path, CDataFileDocument::Access::Inspect);
    probe.Load();
    // Set only after the walk above: the item stands in the tree by the time Run calls this, and
    // with its path already set the walk would find it and refuse the file as mounted twice.
    item.SetFilePath(path);
    item.SetInternalFileID(probe.GetRoot()->GetInternalFileID());
}

// Adds one item. Check turns the kind into m_Type and refuses options that do not fit it; Run then
// makes the node, lets it call back the Visit of its kind to take its content from the options,
// puts it under the parent and saves. Tasks go another way, through AddTask, since they belong in
// the main calendar.
class CAddCommand : public CCommand, private CItemVisitor {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        line.DeclareDataFile(m_File);
        DeclareKindOption(app, m_Kind, kAddableKinds, "the kind of item", "cannot be added yet");
        // The option pointers are kept because count() tells an option left out from one given
        // empty: "--caption ''" counts as given and sets an empty caption, while no --caption lets
        // Run choose one.
        m_pCaption = app.add_option("-c,--caption", m_Caption, "the caption (a topic needs one)");
        m_pText = line.DeclareTextOption("-t,--text", m_Text, "a note's text, or a task's");
        m_pFile = app.add_option("-f,--file", m_Path,
                                 "the file an attachment or an image holds (an image also from an ftp or http(s) URL), "
                                 "the file or folder a link points at, the page an HTML note holds, or the data file to "
                                 "mount");
        m_pUrl = app.add_option("-u,--url", m_Url, "a web page's address (http or https)");
        m_pBegin = app.add_option("--begin", m_Begin, "a task's begin (YYYY-MM-DD HH:MM, local time)");
        m_pEnd = app.add_option("--end", m_End, "a task's end (YYYY-MM-DD HH:MM, local time)");
        m_pAllDay = app.add_flag("--all-day", m_bAllDay, "the task lasts whole days");
        DeclarePasswordInClear(app, m_bPasswordInClear);
        m_pAlarm = app.add_option("--alarm", m_Alarm, "the task's alarm at its begin (default on)")
                       ->check(CLI::IsMember({"on", "off"}));
        // The upper bound is 60 * 24 * 366 = 527040 minutes, that is 366 days, and the lower bound
        // of 1 rules out a warning of zero minutes.
        m_pWarning = app.add_option("--warning", m_nWarning, "warn this many minutes before the task begins")
                         ->check(CLI::Range(1, 60 * 24 * 366));
        line.DeclareItemOption("-p,--parent", m_Parent, "the item to add under (default: the data file's item)");
        app.add_flag("--expanded", m_bExpanded, "a topic shown expanded in the Selector: printed, it prints its children");
        DeclareConvert(app, m_bConvert);
    }
    // Settles everything that can be judged from the arguments alone, so a wrong combination is
    // reported before the data file is opened or changed.
    void Check() override
    {
        // The parser has already refused names that the table lacks, so m_Type gets a real kind
        // here. Run relies on that and does not look at the name again except in messages.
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
            // The parsed times are kept in fields for AddTask, so a date that cannot be read is
            // reported at this stage and is not parsed a second time.
            m_TaskBegin = ParseLocalTime(m_Begin, "--begin");
            m_TaskEnd = ParseLocalTime(m_End, "--end");
            // The comparison is strict: a task from 10:00 to 10:00 is refused like one that ends
            // before it begins.
            if (!(m_TaskBegin < m_TaskEnd))
                throw CUsageError("The task must end after it begins");
            // A task has had its own rules by now; the checks below are for the other kinds.
            return;
        }
        if (bTaskOption)
            throw CUsageError("--begin, --end, --all-day, --alarm and --warning are for tasks");
        if (m_bExpanded && m_Type != NT_TOPIC)
            throw CUsageError("--expanded is for topics");
        if (m_Type == NT_TOPIC && !m_pCaption->count())
            throw CUsageError("Missing --caption");
        if (m_Type == NT_TOPIC && m_pText->count())
            throw CUsageError("A topic has no text: --text is for notes");
        if (m_Type == NT_NOTE && !m_pText->count())
            throw CUsageError("Missing --text");
        // These kinds get no caption from a file or an address in Run, so without the option they
        // would be left without one from the command line.
        if ((m_Type == NT_REPORT || m_Type == NT_DELIVERY || m_Type == NT_EMAIL_FILTER) && !m_pCaption->count())
            throw CUsageError("Missing --caption");
        if (m_Type == NT_REPORT && m_pText->count())
            throw CUsageError("--text is for notes");
        // Together with the next check this makes --file and the kinds of TakesFile go strictly
        // together: such a kind without a file fails, and so does a file for another kind.
        if (TakesFile(m_Type) && !m_pFile->count())
            throw CUsageError("Missing --file");
        if (!TakesFile(m_Type) && m_pFile->count())
            throw CUsageError(
                "--file is for attachments, images, file links, folder links, HTML notes, OLE objects and data files");
        if (m_Type == NT_WEB_PAGE && !m_pUrl->count())
            throw CUsageError("Missing --url");
        if (m_Type != NT_WEB_PAGE && m_pUrl->count())
            throw CUsageError("--url is for web pages");
        // Comes after the check that --url is present, so a web page without it is told that the
        // option is missing rather than that the address is bad.
        if (m_Type == NT_WEB_PAGE && !IsWebAddress(m_Url))
            throw CUsageError("--url takes a web address (http:// or https://)");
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
        // The two questions are answered in opposite senses: a result of CanAccept that counts as
        // true is a refusal, while IsChildCompatible has to be true. Both are asked before the
        // node is made.
        if (pParent->CanAccept(type) || !pParent->IsChildCompatible(type))
            Fail("The item " + m_Parent + " does not take a " + m_Kind);
        // There is no node yet to measure, so nullptr is passed; mv and cp hand over the item they
        // are about to place.
        CheckRoomBelow(*pParent, m_Parent, nullptr);
        auto* pItem = dynamic_cast<CElement*>(session.GetDocument().CreateNode(type, true));
        if (!pItem)
            Fail("Cannot make a " + m_Kind);
        // A caption from the user wins. Failing that, a kind that takes a file is called after it,
        // so "--file ~/pics/rose.png" gives "rose.png". A URL is left out, as ShownName would
        // treat it as a path in the current directory.
        if (m_pCaption->count())
            pItem->SetCaption(m_Caption);
        else if (TakesFile(type) && !IsRemoteUrl(m_Path))
            pItem->SetCaption(ShownName(m_Path));
        // Fills the item through the Visit of its kind while it is still outside the tree. A Visit
        // that fails leaves Run before AddNode and Save, so the data file on disk is not touched.
        pItem->Accept(*this);
        pParent->AddNode(pItem);
        if (m_bExpanded) {
            // Whether a topic is expanded is kept in a Selector context for the item, not in the
            // item itself. Where there is no default context or no Selector context, the step is
            // skipped without a message. A context obtained here has to be released again.
            CQBXContext* pContext = session.GetDocument().GetContextManager().GetDefaultContext();
            if (CSelectorContext* pSelector = pContext ? pContext->GetSelectorContext(pItem) : nullptr) {
                pSelector->SetExpanded(true);
                pContext->ReleaseContext(pSelector);
            }
        }
        // Mounting follows AddNode, unlike the other kinds' content. If it fails, the exception
        // leaves before Save, so the half-made item never reaches the file.
        if (auto* pMounted = dynamic_cast<CFileNode*>(pItem))
            MountDataFile(session, *pMounted, m_Path);
        session.Save();
        // The identifier goes to the standard output after Save and alone on its line, so a script
        // can hand it to another command.
        std::printf("%s\n", pItem->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    // Files a task into the main calendar, which is made if there is none. It takes the place of
    // the second half of Run, with its own save and its own line of output.
    int AddTask(CSession& session, const std::string& path)
    {
        // Asked first, before the calendar is touched, so a read-only file gets a plain message of
        // its own.
        if (session.GetRoot()->IsFileReadOnly())
            Fail("The data file " + path + " is open read-only");
        // Without the stream, which calendar is the main one is not known.
        WriteOverUnread(session, path, session.GetDocument().GetCalendarManager(),
                        "the task is not added, since its main calendar is not known", m_bConvert);
        CCalendarNode* pCalendar = session.GetDocument().GetMainCalendar(true);
        if (!pCalendar)
            Fail("Cannot make the main calendar of " + path);
        // The three colours are the planner's defaults, as the command line has no option for
        // them.
        CTask task(m_TaskBegin, m_TaskEnd, m_Text, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR);
        task.SetAllDay(m_bAllDay);
        // m_Alarm starts as "on" and the parser lets through only "on" and "off", so comparing
        // with "off" gives a task its alarm unless the user turned it off.
        task.SetAlarm(m_Alarm != "off");
        // m_nWarning is 0 without the option, so count() decides whether a warning is set at all.
        // The span takes days, hours, minutes and seconds; the minutes go in as they are, 90
        // included, and are not split into hours.
        if (m_pWarning->count())
            task.SetWarning(COleDateTimeSpan(0, 0, m_nWarning, 0));
        CCalendarTaskNode* pTaskNode = pCalendar->InsertTask(task);
        if (!pTaskNode)
            Fail("Cannot file the task into " + pCalendar->GetCaption());
        session.Save();
        std::printf("%s\n", pTaskNode->GetID().GetIDString().c_str());
        return kExitDone;
    }

    // The new item's own content, from the options, by its kind.
    void Visit(CNoteNode& note) override { note.SetText(m_Text); }
    void Visit(CAttachmentNode& attachment) override
    {
        // The file is tried first and examined only when that failed: CannotTake finds the words
        // for the failure and does not decide whether the file is taken.
        if (!attachment.Create(m_Path))
            Fail(CannotTake(m_Path, "attach"));
    }
    void Visit(CImageNode& image) override
    {
        if (IsRemoteUrl(m_Path)) {
            CRemoteFile remote;
            const std::string local = DownloadRemote(remote, m_Path, *image.GetQBX(), m_bPasswordInClear);
            const bool bTaken = image.CreateFromFile(local.c_str());
            // The downloaded copy is removed before the result is looked at, so it does not stay
            // behind when the picture turns out to be unreadable.
            fsutil::GetFileSystem().Remove(local);
            if (!bTaken)
                Fail("Cannot take the picture of " + remote.GetUrl() + ": it is no picture this program reads");
        } else if (!image.CreateFromFile(m_Path.c_str())) {
            Fail(CannotTake(m_Path, "take the picture of", "it is no picture this program reads, or it is damaged"));
        }
    }
    void Visit(CHTMLNoteNode& htmlNote) override
    {
        // Stored as it is: nothing in it is fetched, run or shown here.
        std::string html;
        // ReadFile answers 0 or an error number and is held to the size an attachment may have.
        // The number itself is not shown; CannotTake examines the path again to name the cause.
        const int error = fsutil::ReadFile(m_Path, &html, CFileAttachment::kMaxFileSize);
        if (error != 0)
            Fail(CannotTake(m_Path, "take the page of"));
        // The pictures the page keeps in its own folder are kept with
        // it; nothing else it names is read.
        std::error_code where;
        const std::filesystem::path page = std::filesystem::absolute(m_Path, where);
        CImageContainer& images = htmlNote.GetHTMLData().GetImages();
        // The folder of the page is needed to find its pictures. If no absolute path can be had,
        // this step is left out and the page is still stored.
        if (!where)
            PointPagePicturesIntoFolder(html, page.parent_path().string(), [&images](const std::string& file) {
                // A page may name the same picture more than once. One already in the container is
                // answered as taken and is not stored again.
                if (images.HasImage(file))
                    return true;
                // The container makes the empty picture first and it is loaded in place. When
                // loading fails, that picture is the last one, so removing index count - 1 takes
                // out just this one, and false reports that the file was not taken.
                CImageData* image = images.AddNewImage();
                try {
                    image->LoadFromFile(file.c_str());
                } catch (const CQBXException&) {
                    images.RemoveImage(images.GetImagesCount() - 1);
                    return false;
                }
                return true;
            });
        htmlNote.GetHTMLData().SetHTML(html.c_str());
    }
    void Visit(COleNode& ole) override
    {
        // A package of the file's name and bytes: no program is asked.
        if (!ole.GetOleObjectData().CreatePackageFromFile(m_Path))
            Fail(CannotTake(m_Path, "package"));
    }
    void Visit(CWebPageNode& web) override
    {
        // The address doubles as the caption when the user gave none; an explicit one was set by
        // Run before this is called and stays.
        web.SetLocationURL(m_Url);
        if (!m_pCaption->count())
            web.SetCaption(m_Url);
    }
    void Visit(CFileLinkNode& link) override
    {
        // The error_code overload reports a path that cannot be examined as not existing, instead
        // of throwing another kind of exception past Fail.
        std::error_code error;
        if (!std::filesystem::exists(m_Path, error))
            Fail("No file at " + m_Path);
        // The link points at the file the user named, wherever qbx runs next.
        link.SetFilePath(std::filesystem::absolute(m_Path).lexically_normal().string());
    }
    void Visit(CFolderLinkNode& link) override
    {
        std::error_code error;
        // A folder link needs a folder that exists; a plain file is refused here, while a file
        // link above is content with anything that exists.
        if (!std::filesystem::is_directory(m_Path, error))
            Fail(m_Path + " is not a folder");
        std::string folder = std::filesystem::absolute(m_Path).lexically_normal().string();
        // Normalising keeps a trailing slash, so "/home/u/notes/" loses it here and is stored as
        // without one. The length check spares "/", which would become empty.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        link.SetFilePath(folder);
    }

    // Why the file cannot be taken in: missing, a folder, no regular file,
    // too large, unreadable, or else what the caller knows.
    static std::string CannotTake(const std::string& path, const std::string& what, const char* pOtherwise = nullptr)
    {
        // The tests go from the coarse to the fine and the first that fits gives the words. errno
        // is read straight after the call that set it, before other calls can change it. When none
        // fits, the path looks in order, and the caller's own explanation is added if it has one.
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return "Cannot " + what + " " + path + ": " + std::strerror(errno);
        if (S_ISDIR(st.st_mode))
            return "Cannot " + what + " " + path + ": it is a folder";
        if (!S_ISREG(st.st_mode))
            return "Cannot " + what + " " + path + ": it is not a regular file";
        // st_size is signed, so it is converted before it is compared with the limit. A file of
        // exactly kMaxFileSize bytes is still accepted here.
        if (static_cast<std::uint64_t>(st.st_size) > CFileAttachment::kMaxFileSize)
            return "Cannot " + what + " " + path + ": a data file holds files of at most " +
                   std::to_string(CFileAttachment::kMaxFileSize) + " bytes";
        if (::access(path.c_str(), R_OK) != 0)
            return "Cannot " + what + " " + path + ": " + std::strerror(errno);
        return "Cannot " + what + " " + path + (pOtherwise ? std::string(": ") + pOtherwise : std::string());
    }

    std::string m_File, m_Kind, m_Caption, m_Text, m_Parent, m_Path, m_Url, m_Begin, m_End, m_Alarm = "on";
    bool m_bConvert = false, m_bAllDay = false, m_bPasswordInClear = false, m_bExpanded = false;
    int m_nWarning = 0;
    // Filled by Check for a task and read by AddTask; for other kinds they stay unset.
    COleDateTime m_TaskBegin, m_TaskEnd;
    CLI::Option* m_pCaption = nullptr;
    CLI::Option* m_pText = nullptr;
    CLI::Option* m_pFile = nullptr;
    CLI::Option* m_pUrl = nullptr;
    CLI::Option *m_pBegin = nullptr, *m_pEnd = nullptr, *m_pAllDay = nullptr, *m_pAlarm = nullptr,
                *m_pWarning = nullptr;
    NODETYPE m_Type = NT_UNKNOWN;
};

const CCommandDeclaration kAdd {
    {"add", "add a topic, a note, a database, a form, a delivery (its names from the caption), an e-mail filter, an attachment, an image, a file or folder link, an HTML note, a web page, a mounted data file or a task (into the main calendar), save the file and print the new item's identifier",
     "qbx add ~/notes.wd3 --kind note --caption Roses --text 'Prune in March'", MakeCommand<CAddCommand>}};

// Deletes several items in one go. All identifiers are looked up and compared before the first
// deletion, so an unknown or doubled one stops the command with the file unchanged.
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
        // Runs parallel to items. Whether an item already lies in a bin has to be noted now, since
        // after the deletion the freshly binned items lie in one as well and the two cases could
        // not be told apart.
        std::vector<bool> forGood;
        for (const std::string& text : m_Items) {
            CElement* pItem = FindChangeable(session, path, text);
            items.push_back(pItem);
            forGood.push_back(pItem->IsSelfOrDescendantOfRecycleBin());
        }
        // Refuses overlapping items, for deleting the outer one would take the inner one along.
        // The answer is an index into items, which matches m_Items because both were filled in the
        // same order; a negative one means no overlap.
        if (const long nested = FindNestedItem(items); nested >= 0)
            Fail("The item " + m_Items[static_cast<std::size_t>(nested)] + " is given twice, or lies in another item given");
        // The identifiers are copied beforehand because items deleted for good must not be asked
        // for them afterwards.
        std::vector<CQBXID> ids;
        for (CNode* pItem : items)
            ids.push_back(pItem->GetID());
        CQBX& doc = session.GetDocument();
        bool bAll = doc.DeleteNodes(&items, true, false, static_cast<Undo::UndoAction>(0), false);
        session.Save();
        std::string left;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The outcome is read from the document, item by item. No longer found: "deleted".
            // Found directly in a bin though it was in none before: its identifier and the bin's.
            // Anything else, such as an item meant to go for good that is still there, is
            // collected as left over.
            CNode* pItem = doc.GetNodeByID(ids[i], true, true);
            if (!pItem)
                std::printf("%s deleted\n", ids[i].GetIDString().c_str());
            else if (!forGood[i] && pItem->GetParent() && pItem->GetParent()->GetNodeType() == NT_RECYCLE)
                std::printf("%s %s\n", ids[i].GetIDString().c_str(), pItem->GetParent()->GetID().GetIDString().c_str());
            else
                left += " " + ids[i].GetIDString();
        }
        // Raised after the save and the printed lines, so what could be deleted stays deleted and
        // has been reported; the failure names the rest.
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
    // The system's own words for these two would be "Invalid argument" and "Too many links", which
    // say little about a target path. Other errors keep the system's text.
    if (nError == EINVAL)
        return "it is not a regular file";
    if (nError == EMLINK)
        return "it has other names (hard links), which a new file in its place would not keep";
    return std::strerror(nError);
}

// The files a mail item carries, in the order qbx show lists them.
std::vector<const CTXAttachment*> MailFiles(const CEmailNode& mail)
{
    std::vector<const CTXAttachment*> files;
    // The order of this list is what the numbers of attachments mean: ShowMail prints them and
    // WriteMailFile looks them up, both from here, so they must go on sharing it.
    for (CTXAttachments::Itr it(&mail.GetAttachments()); it.IsValid(); it.Next())
        files.push_back(it.Current());
    return files;
}

std::string MailFileName(const CTXAttachment& file)
{
    // Cuts the path down to its last part, so a user sees and types the name of the file and not
    // the place where it is stored.
    return std::filesystem::path(file.GetFilePath()).filename().string();
}

// Writes an attachment's file or an image's picture to a path.
class CGetCommand : public CCommand {
public:
    // The three kinds of target that --out takes are told apart in Run: a URL is uploaded, "-"
    // goes to the standard output, and anything else is a local path.
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        line.GetApp()
            .add_option("-o,--out", m_Out,
                        "the file to write (replaced when it exists), - for the standard output, or an ftp:// or "
                        "ftps:// URL to send it to")
            ->required();
        line.GetApp()
            .add_option("-a,--attachment", m_Attachment,
                        "of a mail item, the file attached to it: its name or its number as show lists them")
            ->type_name("NAME|N");
        DeclarePasswordInClear(line.GetApp(), m_bPasswordInClear);
    }
    void Check() override { CheckIdentifier(m_Item, "ID"); }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Inspect);
        session.Load();
        CElement* pItem = session.Find(m_Item);
        // A URL is looked for first, and that includes http addresses, which Upload then refuses
        // with a message of its own instead of their being taken for a local path.
        if (IsRemoteUrl(m_Out))
            return Upload(pItem);
        if (m_Out == "-")
            return ToStandardOutput(pItem);
        // The check stands before WriteLocal because writing replaces an existing target, and the
        // data file in use must not be that target.
        RefuseToWriteOver(path, m_Out);
        WriteLocal(pItem, m_Out);
        return kExitDone;
    }

private:
    // Writes the file an item holds to a path: empty, or why it could not.
    using FileWriter = std::function<std::string(const std::string& target)>;

    // How the item's file is written, by its kind: an attachment's file, an
    // image's picture, a mail item's file. Fails for an item that holds none
    // and for an attachment whose file is lost.
    FileWriter GetFileWriter(CElement& item)
    {
        // A visitor made for this one question. The Visit of a matching kind stores a writer; for
        // a kind that has none here the function stays empty, and the test below turns that into
        // the failure.
        struct CHeldFile : CItemVisitor {
            CGetCommand& get;
            FileWriter write;

            explicit CHeldFile(CGetCommand& command) : get(command) {}
            void Visit(CAttachmentNode& attachment) override
            {
                // A lost file is reported while the writer is being chosen, before a target or a
                // temporary copy is made.
                if (attachment.GetAttachment()->IsDiskFileLost())
                    Fail("The file of the attachment " + get.m_Item + " (" + attachment.GetDiskFileName() + ") is lost");
                write = [&attachment](const std::string& target) {
                    const int nError = attachment.SaveAs(target);
                    return nError ? "Cannot write " + target + ": " + WhyNotWritten(nError) : std::string();
                };
            }
            void Visit(CImageNode& image) override
            {
                write = [&image](const std::string& target) {
                    return image.GetContent().ExportToFile(target.c_str()) ? std::string()
                                                                          : "Cannot write the picture to " + target;
                };
            }
            void Visit(CEmailNode& mail) override
            {
                write = [this, &mail](const std::string& target) {
                    get.WriteMailFile(mail, target);
                    return std::string();
                };
            }
        } held(*this);
        item.Accept(held);
        if (!held.write)
            Fail("The item " + m_Item + " is a " + item.NodeTypeName() +
                 ": only attachments, images and mail items hold a file");
        return held.write;
    }

    void WriteLocal(CElement* pItem, const std::string& target)
    {
        // An empty answer means success. A reason, when there is one, is raised here; Upload calls
        // the writer itself instead, because it has a copy to remove first.
        if (const std::string why = GetFileWriter(*pItem)(target); !why.empty())
            Fail(why);
    }

    // "-o -": the file goes through a private temporary copy (a picture as
    // PNG), removed whatever happens, to the standard output.
    int ToStandardOutput(CElement* pItem)
    {
        // The name given ends in .png for an image because the extension chooses the encoding of a
        // picture; for other items it does not matter.
        const std::string local = CRemoteFileRequest::GetTempFileName(
            dynamic_cast<CImageNode*>(pItem) ? std::string("picture.png") : std::string("file"));
        if (local.empty())
            Fail("Cannot make a temporary copy to write to the standard output");
        // Removes the copy on every way out of the function, an exception from WriteLocal
        // included. It is built after the test for an empty name, and it goes before the string it
        // refers to because it was declared later.
        struct CRemove {
            const std::string& path;
            ~CRemove() { fsutil::GetFileSystem().Remove(path); }
        } remove {local};
        WriteLocal(pItem, local);
        std::string bytes;
        // The limit is 1 << 31, that is 2147483648 bytes or 2 GiB. The shift is done on a 64-bit
        // value, as it would overflow a 32-bit int.
        if (const int nError = fsutil::ReadFile(local, &bytes, std::uint64_t(1) << 31))
            Fail("Cannot read the temporary copy back: " + std::string(std::strerror(nError)));
        // The count is compared because a closed pipe or a full disk can cut the output short. The
        // bytes are written as they are, without a line end added.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            Fail("Cannot write to the standard output: " + std::string(std::strerror(errno)));
        return kExitDone;
    }

    // The mail item's file that --attachment names (the only one without
    // it), written whole to the path, never executable.
    void WriteMailFile(CEmailNode& mail, const std::string& target)
    {
        // A file opened to be read unpacks only what is asked for.
        if (!mail.GetData().DeployForReading(&mail))
            Fail("The data file of the mail item " + m_Item + " cannot be read now");
        const std::vector<const CTXAttachment*> files = MailFiles(mail);
        const CTXAttachment* pFile = nullptr;
        if (m_Attachment.empty()) {
            // Without --attachment the choice has to be unambiguous: a mail with no file fails
            // just like one with several, and the message gives the number.
            if (files.size() != 1)
                Fail("The mail item " + m_Item + " carries " + std::to_string(files.size()) +
                     " files: say which with --attachment (qbx show lists them)");
            pFile = files.front();
        } else {
            // Takes the first file whose number or name fits, numbers counting from 1. "2"
            // therefore means the second file, unless the first one is itself named "2". Where two
            // files share a name, the later one can be reached by its number.
            for (size_t i = 0; i < files.size() && !pFile; ++i)
                if (m_Attachment == std::to_string(i + 1) || m_Attachment == MailFileName(*files[i]))
                    pFile = files[i];
            if (!pFile)
                Fail("The mail item " + m_Item + " carries no file " + m_Attachment + " (qbx show lists them)");
        }
        std::string bytes;
        // The whole file is read before the target is touched, so a file that cannot be read
        // leaves an existing target as it was.
        if (fsutil::ReadFile(pFile->GetFilePath(), &bytes, std::uint64_t(1) << 31) != 0)
            Fail("The file " + MailFileName(*pFile) + " of the mail item " + m_Item + " is lost");
        fsutil::SaveOptions options;
        options.newFileMode = 0666;   // as the umask lets a new file be
        if (const int nError = fsutil::ReplaceFile(target, bytes, options))
            Fail("Cannot write " + target + ": " + WhyNotWritten(nError));
    }

    // Writes the file into a private temporary copy named as the URL ends
    // (its extension chooses a picture's encoding), sends it to the FTP
    // server under a temporary name, renamed when whole, and removes the copy.
    int Upload(CElement* pItem)
    {
        // Asked first, so that an item without a file fails before the user is troubled for a
        // password.
        const FileWriter write = GetFileWriter(*pItem);
        CRemoteFile remote;
        const std::string shown = PrepareRemote(remote, m_Out, *pItem->GetQBX(), m_bPasswordInClear);
        if (!remote.IsFtpSite())
            Fail("Files are sent to ftp:// and ftps:// servers only, not to " + shown);
        // The temporary name is made from the shown URL, which carries no user name, so its ending
        // follows that of the target.
        const std::string local = CRemoteFileRequest::GetTempFileName(shown);
        if (local.empty())
            Fail("Cannot make a temporary copy to send");
        // Only success or failure is kept at this point; raising the reason here would skip the
        // removal below. The upload is not tried when the copy could not be written.
        const bool bWritten = write(local).empty();
        remote.SetLocalFileName(local);
        const bool bSent = bWritten && remote.Upload(false, false, true, true, false, false);
        // Stands before both checks, so neither of the two failures below leaves the copy behind.
        fsutil::GetFileSystem().Remove(local);
        if (!bWritten)
            Fail("Cannot write the temporary copy to send");
        if (!bSent)
            Fail("Cannot send the file to " + shown + " (" +
                 WhyNotTransferred(remote, "the server refused it, or its certificate is not trusted") + ")");
        return kExitDone;
    }

    std::string m_File, m_Item, m_Out, m_Attachment;
    bool m_bPasswordInClear = false;
};

const CCommandDeclaration kGet {{"get", "write an attachment's file, an image's picture or a mail item's file to a file",
                                 "qbx get ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --out report.pdf",
                                 MakeCommand<CGetCommand>}};

// Puts back one item that lies directly in a recycle bin and prints where it ended up: the
// identifier of its parent and its index there.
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
        // Only the direct parent is looked at. An item deeper inside something that was deleted is
        // refused, as its parent is an ordinary item; the outer one has to be restored instead.
        auto* pBin = dynamic_cast<CRecycleBinNode*>(pItem->GetParent());
        if (!pBin)
            Fail("The item " + m_Item + " is not in a recycle bin");
        if (!pBin->RestoreNode(pItem->GetID()))
            Fail("The item " + m_Item + " cannot be put back");
        session.Save();
        // The parent is read again after the restoring, since it was the bin before and
        // RestoreNode chose the new one.
        const CNode* pParent = pItem->GetParent();
        // The root is printed by its internal file identifier because that is the one tree shows
        // for it.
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

// The item, in the session's file or in a data file nested in it.
CElement* FindInFiles(CSession& session, const std::string& text)
{
    CQBXID id;
    if (!id.SetIDString(text))
        Fail("Not an identifier: " + text);
    // The session's own file is asked first and the whole document only after that, which is where
    // items of nested files are found. Those must have been opened before, as CMvCommand::Run
    // does.
    if (CElement* pItem = session.GetFile().Find(id))
        return pItem;
    auto* pItem = dynamic_cast<CElement*>(session.GetDocument().GetNodeByID(id, true, true));
    // The document may hold items outside this file's tree; only one at or below the root is
    // accepted, and the rest are reported as not found.
    if (!pItem || !pItem->IsSelfOrDescendantOf(session.GetRoot()))
        Fail("No item " + text + " in " + session.GetPath());
    return pItem;
}

// The identifier a user names the item by: a data-file item by its file's.
CQBXID ShownID(const CElement& item)
{
    const auto* pFile = dynamic_cast<const CFileNode*>(&item);
    // Falls back to the node's own identifier when a data-file item has no internal one, so a null
    // identifier is not printed for it.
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
        // The check refuses negative numbers, which leaves -1, the value m_nAt starts with, free
        // to mean that no place was given.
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

// Moves within the file or between it and the files mounted in it. The checks run first, from the
// plain ones to those that ask the parent, and nothing is changed until AcceptNodeFrom.
class CMvCommand : public CPlaceCommand {
public:
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        // Has to precede both lookups, or an item or a parent inside a mounted file would not be
        // found.
        OpenNestedFiles(session);
        CElement* pItem = FindInFiles(session, m_Item);
        CElement* pParent = FindInFiles(session, m_Parent);
        if (pItem == session.GetRoot())
            Fail("The data file's own item " + m_Item + " cannot be moved");
        // The test includes the item itself as well as all that lies below it. Letting such a move
        // through would cut the subtree off from the root and close it into a ring.
        if (pParent->IsSelfOrDescendantOf(pItem))
            Fail("The item " + m_Item + " cannot go into itself or an item inside it");
        // Nothing moves out of a file or a parent that is read-only (the
        // move would become a copy) nor into one.
        for (const CElement* pEnd : {dynamic_cast<const CElement*>(pItem->GetParent()), static_cast<const CElement*>(pParent)}) {
            // Both ends are examined, the present parent and the new one, since a move changes
            // both. Read-only may come from the closest file or from the parent item itself. The
            // present parent can be null here, hence the tests of pEnd.
            const CFileNode* pFile = pEnd ? pEnd->GetClosestFile(true) : nullptr;
            if ((pFile && pFile->IsFileReadOnly()) || (pEnd && pEnd->GetReadOnly()))
                Fail(std::string(pEnd == pParent ? "The new parent " : "The item ") +
                     (pEnd == pParent ? m_Parent : m_Item) + " lies in a read-only place");
        }
        // The answer is the reason for refusing, or null when the parent takes the item, so a
        // pointer that is set means failure.
        if (const char* pRefusal = pParent->CanAcceptNode(pItem))
            Fail("The item " + m_Parent + " does not take " + m_Item + ": " + pRefusal);
        CheckRoomBelow(*pParent, m_Parent, pItem);
        // --at is the place the item takes: within its own parent it first
        // leaves its present one.
        const int nCount = pParent->GetChildrenCount(pParent->GetActiveChildrenCollection());
        const bool bSameParent = pItem->GetParent() == pParent;
        // Within the same parent the number of items stays as it is, so the last place is nCount -
        // 1; coming from elsewhere the item can also go behind the last one. A place beyond that,
        // or none given, means the last.
        const int nLast = bSameParent ? nCount - 1 : nCount;
        const int place = m_nAt < 0 || m_nAt > nLast ? nLast : m_nAt;
        // The insert position counts the item while it still stands in its old place. With A B C
        // D, moving B to place 2 gives index 3: B goes in before D and its old place closes, which
        // leaves A C B D. Moving D to place 1 needs no correction, since it leaves from behind the
        // new place.
        const int index = bSameParent && pParent->GetIndexOf(*pItem) < place ? place + 1 : place;
        // A move keeps the node, so the same pointer must come back. Null or another node means
        // that it was not moved, and the command stops before saving.
        if (pParent->AcceptNodeFrom(index, pItem, DROPEFFECT_MOVE, nullptr) != pItem)
            Fail("The item " + m_Item + " cannot be moved");
        // All files are saved and not just the session's own, because the item may have left one
        // file for another and both have changed.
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
        // The source is looked up with the same function that rm and restore use for items they
        // change, although the copy leaves it in place.
        CElement* pItem = FindChangeable(session, path, m_Item);
        CElement* pParent = session.Find(m_Parent);
        // Asked by kind, as in add, for the node that will go in is made only later by the paste.
        if (pParent->CanAccept(pItem->GetNodeType()) || !pParent->IsChildCompatible(pItem->GetNodeType()))
            Fail("The item " + m_Parent + " does not take a " + pItem->NodeTypeName());
        // Unlike mv, which takes the last place instead, cp refuses a place beyond the end. A
        // place equal to the count is allowed and means the end.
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
        // The paste only hands back the new nodes in pasted; they get their place with InsertNode
        // below. The format is named so that the item is read back in the program's own form.
        const int nPasted =
            clipboard.PasteAsNodes(&data, pParent, pasted, false, clipboard.GetFormat(CClipboardManager::CF_QBX_ELEMENT));
        // Released before the result is judged, so that the clipboard is let go on the failing way
        // as well.
        data.Release();
        if (nPasted != 1)
            Fail("The copy of " + m_Item + " cannot be read back");
        // Undo: the insert belongs to an undo batch of kUndoPasteAction once
        // the undo manager records one.
        CNode* pCopy = pasted.front();
        // The copy adds an item and removes none, so the place needs no correction as it does in
        // mv. The count is read at this point for the default place at the end.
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

// Makes a new item of another kind from an item, which stays as it was, and
// places it after the item or at the end of another parent.
class CConvertCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.DeclareItem(m_Item);
        // Uses the table of kinds that can be the target of a change, which is not the table of
        // add, so the help and the refusal differ between the two commands.
        DeclareKindOption(line.GetApp(), m_Kind, qbxhost::GetKindChangeTargets(), "the kind of the new item",
                          "cannot be made from another item");
        line.GetApp().add_option("--parent", m_Parent, "the new item's parent, in braces (default: the item's own, after it)")
            ->type_name("{ID}");
        DeclareConvert(line.GetApp(), m_bConvert);
    }
    void Check() override
    {
        CheckIdentifier(m_Item, "ID");
        // An empty --parent is treated as none given, here and in Run, and is therefore not
        // checked as an identifier.
        if (!m_Parent.empty())
            CheckIdentifier(m_Parent, "--parent");
    }
    int Run() override
    {
        const CAddableKind* kind = nullptr;
        // Finds the table entry for the name, which ChangeKind wants instead of the text. The null
        // test covers the pointer in case the name is not in the table.
        for (const CAddableKind& each : qbxhost::GetKindChangeTargets()) {
            if (m_Kind == each.name)
                kind = &each;
        }
        if (!kind)
            Fail("Items of kind '" + m_Kind + "' cannot be made from another item");
        std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load(m_bConvert ? Rewriting::Allowed : Rewriting::Refused);
        CElement* pItem = FindChangeable(session, path, m_Item);
        // Without --parent the new item goes beside the old one. The cast gives null for an item
        // without a parent, and that is refused below.
        CElement* pParent = m_Parent.empty() ? dynamic_cast<CElement*>(pItem->GetParent()) : session.Find(m_Parent);
        if (!pParent)
            Fail("The item " + m_Item + " has no parent to take the new item");
        // Beside the original, the new item takes the index just behind it: an item at 2 gets its
        // counterpart at 3. Under a parent that was named, it goes to the end.
        const int index = m_Parent.empty() ? static_cast<int>(pParent->GetIndexOf(*pItem)) + 1 : pParent->GetChildrenCount(0);
        const qbxhost::SKindChange change =
            qbxhost::ChangeKind(*pItem, m_Item, *pParent, ShownID(*pParent).GetIDString(), index, *kind);
        // A null pMade is the sign of failure, and the reason comes with it. It is tested before
        // Save, so a change that failed is not written.
        if (!change.pMade)
            Fail(change.error);
        CNode* pNew = change.pMade;
        session.Save();
        // The note goes to the standard error, so the standard output holds nothing but the
        // identifier, also when the change was partial.
        if (change.bPartial)
            std::fprintf(stderr, "The change is partial: what a %s cannot hold became captions or was left out\n",
                         m_Kind.c_str());
        std::printf("%s\n", pNew->GetID().GetIDString().c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_Item, m_Kind, m_Parent;
    bool m_bConvert = false;
};

const CCommandDeclaration kConvert {
    {"convert", "make a new item of another kind from an item, which stays as it is, and print its identifier",
     "qbx convert ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --kind topic", MakeCommand<CConvertCommand>}};

// Prints the caption of an item and then, through a visitor, what its kind has to show. The file
// is opened for inspection and nothing is saved.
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
        std::printf("%s\n", Shown(ShownCaption(*pItem), output).c_str());
        // The visitor carries the choice between raw and escaped output, since Accept passes
        // nothing but the item to each Visit.
        CShowContent show(output);
        pItem->Accept(show);
        return kExitDone;
    }

private:
    // What an item shows below its caption, by its kind.
    class CShowContent : public CItemVisitor {
    public:
        explicit CShowContent(Output output) : m_Output(output) {}

        void Visit(CNoteNode& note) override
        {
            for (const std::string& line : note.GetTextLines())
                std::printf("%s\n", Shown(line, m_Output, LineBreaks::Keep).c_str());
        }
        void Visit(CHTMLNoteNode& page) override
        {
            // Its words; the page itself is neither drawn nor fetched.
            std::string text;
            // When the page yields no text, no line is printed, not even an empty one. Spaces left
            // at the end by the conversion are cut off before printing.
            if (HTML2Text(page.GetHTMLData().GetHTML(), text)) {
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                std::printf("%s\n", Shown(text, m_Output).c_str());
            }
        }
        void Visit(CWebPageNode& web) override
        {
            if (!web.GetLocationURL().empty())
                std::printf("%s\n", Shown(web.GetLocationURL(), m_Output).c_str());
        }
        void Visit(CDataBaseNode& database) override
        {
            std::string text;
            // The fields are parted by commas. The export is turned from "\r\n" to "\n" before it
            // is shown, so that the carriage returns are not treated as characters to escape.
            forms::ExportToText(database, text, ',');
            std::printf("%s\n", Shown(SubStringReplace(text, "\r\n", "\n"), m_Output, LineBreaks::Keep).c_str());
        }
        void Visit(CDBRecordNode& record) override
        {
            // Its row: a line per field of its database.
            const CFormBase* pForm = record.GetForm();
            const int row = record.GetRow();
            // A record without a form, or with a negative row, shows no fields, for the condition
            // fails on the first round. Rows count from 0, so a field that holds three records has
            // none for row 3 and is skipped, while the fields after it are still shown.
            for (int k = 0; pForm && row >= 0 && k < pForm->GetCountField(); ++k) {
                const CDBField* pField = pForm->GetField(k);
                if (!pField || row >= pField->GetCountRecord())
                    continue;
                std::string value;
                pField->GetDBValue(row).GetValue(value);
                std::printf("%s: %s\n", Shown(pField->GetCaption(), m_Output).c_str(),
                            Shown(SubStringReplace(value, "\r\n", "\n"), m_Output, LineBreaks::Keep).c_str());
            }
        }
        void Visit(CDeliveryNode& delivery) override { ShowDelivery(delivery, m_Output); }
        void Visit(CEmailFilterNode& filter) override { ShowFilter(filter, m_Output); }
        // Two parts: the item's information first, then the date, the files and the body from
        // ShowMail.
        void Visit(CMessage& message) override
        {
            // The information is made for the item window, with its line ends.
            std::printf("%s\n", Shown(SubStringReplace(message.GetItemInfo(), "\r\n", "\n"), m_Output,
                                      LineBreaks::Keep).c_str());
            ShowMail(message, m_Output);
        }

    private:
        const Output m_Output;
    };

    // The settings the delivery window edits, a line each.
    static void ShowDelivery(const CDeliveryNode& delivery, Output output)
    {
        // Every setting goes through this helper, so line ends and escaping are treated alike. A
        // value of several lines, such as a greeting, keeps its breaks, and only its first line
        // carries the key.
        auto line = [&](const char* key, const std::string& value) {
            std::printf("%s: %s\n", key, Shown(SubStringReplace(value, "\r\n", "\n"), output, LineBreaks::Keep).c_str());
        };
        auto yes = [](bool on) { return std::string(on ? "yes" : "no"); };
        line("Title", delivery.GetTitle());
        line("First name", delivery.GetFirstName());
        line("Last name", delivery.GetLastName());
        // The default address may be missing, which is a null pointer; its line is printed all the
        // same, with nothing after the colon.
        const std::string* pDefault = delivery.GetDefaultAddress();
        line("Default address", pDefault ? *pDefault : std::string());
        for (const std::string& address : delivery.GetAddresses().GetStrings())
            line("Address", address);
        // The action, the hours, the priority and the confirmation are printed as the stored
        // numbers, without a translation into words.
        line("New mail action", std::to_string(delivery.GetActionForNewMessages()));
        line("Hours", std::to_string(delivery.GetTodoTimeout()));
        line("Priority", std::to_string(delivery.GetSortingPriority()));
        line("Confirmation", std::to_string(delivery.GetSendConfirmation()));
        line("Account", delivery.GetMailAccount());
        line("Address book", yes(delivery.GetIncludeToAB()));
        line("Delivery report", yes(delivery.IsDeliveryReport()));
        line("Remove lines", yes(delivery.IsRemoveLines()));
        line("Join", yes(delivery.IsAutoJoinEmail()));
        line("Attach HTML", yes(delivery.IsAttachHTML()));
        line("External images", yes(delivery.IsShowExternalImages()));
        line("Auto confirm", yes(delivery.IsAutoConfirmDelivery()));
        line("Sound", delivery.GetSoundFile());
        line("Greeting", delivery.GetGreetingText());
        line("Ending", delivery.GetEndingText());
        line("Notes", delivery.GetNotes());
    }

    // The rule and what it searches, a line each.
    static void ShowFilter(const CEmailFilterNode& filter, Output output)
    {
        std::printf("Rule: %s\n", Shown(filter.GetText(), output).c_str());
        std::string fields;
        // Pairs each flag with the word shown for it, and the order here is the order of output. A
        // filter that tests the To line and the subject prints "Fields: To Subject"; one that
        // tests none of them prints the key alone.
        const std::pair<unsigned long, const char*> kFields[] = {
            {CEmailFilterNode::FF_TEST_TO, "To"},           {CEmailFilterNode::FF_TEST_CC, "Cc"},
            {CEmailFilterNode::FF_TEST_FROM, "From"},       {CEmailFilterNode::FF_TEST_REPLY_TO, "Reply-To"},
            {CEmailFilterNode::FF_TEST_SUBJECT, "Subject"}, {CEmailFilterNode::FF_TEST_BODY, "Message"}};
        for (const auto& [flag, name] : kFields)
            if (filter.IsFilterFlag(flag))
                fields += std::string(fields.empty() ? "" : " ") + name;
        std::printf("Fields: %s\n", fields.c_str());
        // Match type 0 is the one that reads as "contains"; any other value prints "no".
        std::printf("Contains: %s\n", filter.GetMatchType() == 0 ? "yes" : "no");
        std::printf("Case: %s\n", filter.IsFilterFlag(CEmailFilterNode::FF_MATCH_CASE) ? "yes" : "no");
    }

    // The date in local time, a mark when it was no well-formed message,
    // the files it carries by number (as get takes them), and the body.
    static void ShowMail(const CMessage& message, Output output)
    {
        struct tm local {};
        // Starts empty, so a message whose time cannot be turned into local time still gets its
        // "Date:" line, with nothing behind it. A date such as "2025-03-09 14:05:00 +0100" takes
        // 25 characters, well within the 64.
        char date[64] = "";
        if (message.GetTime().GetLocalTm(&local))
            std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %z", &local);
        std::printf("Date: %s\n", date);
        if (message.IsMalformed())
            std::printf("Received as no well-formed message: read as other mail readers read it\n");
        // Only a CEmailNode has attachments and a plain text body to show. For other messages the
        // output ends with the date and the mark above.
        const auto* pMail = dynamic_cast<const CEmailNode*>(&message);
        if (!pMail)
            return;
        const std::vector<const CTXAttachment*> files = MailFiles(*pMail);
        // Counts from 1 as WriteMailFile does, so the number printed here can be given to get with
        // --attachment.
        for (size_t i = 0; i < files.size(); ++i)
            std::printf("Attachment %zu: %s\n", i + 1, Shown(MailFileName(*files[i]), output).c_str());
        // The empty line sets the body apart from the lines above it, so the body can be told from
        // the list of attachments.
        std::printf("\n%s\n", Shown(SubStringReplace(pMail->GetPlainText(), "\r\n", "\n"), output,
                                    LineBreaks::Keep).c_str());
    }

    std::string m_File, m_Item;
    bool m_bRaw = false;
};

const CCommandDeclaration kShow {{"show", "print an item's caption, and a note's text, a delivery's settings or a mail item's information, date, files and body",
                                  "qbx show ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327}",
                                  MakeCommand<CShowCommand>}};

}  // namespace

}  // namespace qbxhost
