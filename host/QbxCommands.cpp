/*
 * Runs the five commands on a data file and prints to the stream the caller gives. TakeFile first
 * takes an optional path off a copy of the arguments, the command checks what is left, and a
 * CSession then holds the open document until the command returns or raises. Errors detected here
 * go through Fail, which does not come back, so the code after a check may rely on what was
 * checked. Returned exit codes are 0, except for the 1 that RunCheck gives for a damaged file.
 */
#include "host/QbxCommands.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "foundation/QBXException.h"
#include "profilestore/IniFile.h"
#include "plaintools/ProgramFolders.h"

#include <filesystem>
#include <sys/stat.h>

namespace qbxhost {

namespace {

constexpr const char* kSource = "qbx";

// Marked noreturn because callers go on without a return or an else: Find uses its pointer and
// RunAdd its node type straight after the check. RaiseError must therefore never return here.
[[noreturn]] void Fail(const std::string& text)
{
    CQBXException::RaiseError(text.c_str(), nullptr, kSource, -1);
}

// The document's options, read from the settings file "Quillbox.ini".
class CHostOptions : public CQBXOptions {
public:
    CHostOptions() : m_Ini(GetAssertFileDirectory() + GetIniFileName(), false)
    {
        m_Ini.Load(GetAssertFileDirectory() + GetIniFileName());
    }
    bool GetFlag(const char* group, const char* key) const override
    {
        bool value = false;
        m_Ini.SetSection(group);
        m_Ini.Serialize(key, value, false);
        return value;
    }
    long GetNumber(const char* group, const char* key) const override
    {
        long value = 0;
        m_Ini.SetSection(group);
        m_Ini.Serialize(key, value, 0L);
        return value;
    }
    bool GetText(const char* group, const char* key, std::string& out) const override
    {
        // Asking for the key first tells a missing entry from an empty one: when it is missing the
        // result is false and out keeps its old value.
        m_Ini.SetSection(group);
        if (!m_Ini.IsKeyExists(key))
            return false;
        m_Ini.Serialize(key, out, std::string());
        return true;
    }
    std::string GetCommandText(UINT) const override { return {}; }
    void GetDefaultNoteFont(LOGFONTA&) const override {}

private:
    // Mutable because the const getters move the current section. That section is shared state, so
    // each getter sets its own group before it reads.
    mutable CIniFile m_Ini;
};

bool IsIdentifier(const std::string& arg)
{
    // The length test comes first, so front and back are never called on an empty string. "{}" has
    // length 2 and does not count as an identifier.
    return arg.size() > 2 && arg.front() == '{' && arg.back() == '}';
}

bool Exists(const std::string& path)
{
    struct stat st;
    // A folder counts as existing too, and a path that cannot be examined for whatever reason
    // counts as missing.
    return ::stat(path.c_str(), &st) == 0;
}

// One data file opened into the root of a document of its own, with the
// host's messages for what goes wrong.
class CSession {
public:
    CSession(const std::string& path, CDataFileDocument::Access access) : m_Path(path), m_File(&m_Options, access) {}

    void Load()
    {
        if (!Exists(m_Path))
            Fail("No data file at " + m_Path);
        if (!m_File.Open(m_Path))
            Fail("Cannot open the data file " + m_Path);
    }
    void Create()
    {
        HRESULT hr = m_File.Create(m_Path);
        // This code is a failure code as well, so it has to be tested before FAILED to get its own
        // message.
        if (hr == STG_E_FILEALREADYEXISTS)
            Fail("A file exists already at " + m_Path);
        if (FAILED(hr))
            Fail("Cannot create the data file " + m_Path);
    }
    void Save()
    {
        if (FAILED(m_File.Save()))
            Fail("Cannot save the data file " + m_Path);
    }
    CElement* Find(const std::string& text)
    {
        CQBXID id;
        // The braces are tested before the text is parsed; either test failing gives the same
        // message, apart from the one for a well-formed identifier that the file lacks.
        if (!IsIdentifier(text) || !id.SetIDString(text))
            Fail("Not an identifier: " + text);
        CElement* pElement = m_File.Find(id);
        if (!pElement)
            Fail("No item " + text + " in " + m_Path);
        return pElement;
    }

    CQBX& GetDocument() { return m_File.GetDocument(); }
    CFileNode* GetRoot() { return m_File.GetFileItem(); }
    CSaveLoad& GetSaveLoad() { return m_File.GetSaveLoad(); }

private:
    std::string m_Path;
    // Declared before m_File, whose constructor takes its address: members are built in this order
    // and destroyed in reverse, so the options outlive the document.
    CHostOptions m_Options;
    CDataFileDocument m_File;
};

// The data file (the first argument that is no option and no identifier,
// else the default one, created when missing) and the other arguments.
std::string TakeFile(std::vector<std::string>& args, bool bCreateDefault)
{
    // Only the first argument can be the file. With "{ID}" or "--kind" in front, nothing is taken
    // off and the default file is used.
    if (!args.empty() && !IsIdentifier(args.front()) && args.front().rfind("--", 0) != 0) {
        std::string path = args.front();
        args.erase(args.begin());
        return std::filesystem::absolute(path).lexically_normal().string();
    }
    std::string path = GetDefaultDataFile();
    if (bCreateDefault && !Exists(path)) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // This session ends with the block, so the new file is let go before the caller opens it
        // in a session of its own.
        CSession session(path, CDataFileDocument::Access::Edit);
        session.Create();
    }
    return path;
}

// Prints the item, then its children one level deeper, in depth-first order. The root is
// recognised by its address and shown as "File" with the internal file ID instead of its item ID.
// A child that is no CElement is passed over together with what is below it.
void PrintItem(std::FILE* out, const CElement& item, int level, const CFileNode* pRoot)
{
    std::string kind = &item == pRoot ? std::string("File") : item.NodeTypeName();
    CQBXID id = &item == pRoot ? pRoot->GetInternalFileID() : item.GetID();
    // The width applies to an empty string, which gives the indent: level 3 prints 6 spaces, level
    // 0 none.
    std::fprintf(out, "%*s%s %s %s\n", level * 2, "", kind.c_str(), id.GetIDString().c_str(),
                 item.GetCaption().c_str());
    for (int i = 0; i < item.GetChildrenCount(0); ++i) {
        if (auto* pChild = dynamic_cast<const CElement*>(item.GetNode(i, 0)))
            PrintItem(out, *pChild, level + 1, pRoot);
    }
}

}  // namespace

std::string GetDefaultDataFile()
{
    return GetProgramSettingsDirectory() + "Quillbox.wd3";
}

int RunNew(const std::vector<std::string>& argsIn, std::FILE* out)
{
    std::vector<std::string> args = argsIn;
    // The default file is not made here: Create below would then find it and report that a file
    // exists already.
    std::string path = TakeFile(args, false);
    if (!args.empty())
        Fail("Unexpected argument: " + args.front());
    CSession session(path, CDataFileDocument::Access::Edit);
    session.Create();
    std::fprintf(out, "%s %s\n", path.c_str(), session.GetRoot()->GetInternalFileID().GetIDString().c_str());
    return 0;
}

int RunTree(const std::vector<std::string>& argsIn, std::FILE* out)
{
    std::vector<std::string> args = argsIn;
    std::string path = TakeFile(args, true);
    if (!args.empty())
        Fail("Unexpected argument: " + args.front());
    CSession session(path, CDataFileDocument::Access::Edit);
    session.Load();
    PrintItem(out, *session.GetRoot(), 0, session.GetRoot());
    return 0;
}

int RunAdd(const std::vector<std::string>& argsIn, std::FILE* out)
{
    std::vector<std::string> args = argsIn;
    std::string path = TakeFile(args, true);
    std::string kind, caption, parent, text;
    bool bCaption = false, bText = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every option takes a value, so this test comes before the name is looked at: in "--kind
        // note --text" the last word has nothing after it and is reported. The increments below
        // step over the value.
        if (i + 1 >= args.size())
            Fail("Missing value after " + arg);
        if (arg == "--kind")
            kind = args[++i];
        else if (arg == "--caption") {
            caption = args[++i];
            bCaption = true;
        } else if (arg == "--text") {
            text = args[++i];
            bText = true;
        } else if (arg == "--parent")
            parent = args[++i];
        else
            Fail("Unexpected argument: " + arg);
    }
    NODETYPE type = NT_UNKNOWN;
    if (kind == "topic")
        type = NT_TOPIC;
    else if (kind == "note")
        type = NT_NOTE;
    else
        Fail(kind.empty() ? std::string("Missing --kind") : "Items of kind '" + kind + "' cannot be added yet");
    // A topic needs a caption and takes no text, a note needs text and may go without a caption.
    // The flags record that an option was given, so an empty value still counts as given.
    if (type == NT_TOPIC && !bCaption)
        Fail("Missing --caption");
    if (type == NT_TOPIC && bText)
        Fail("A topic has no text: --text is for notes");
    if (type == NT_NOTE && !bText)
        Fail("Missing --text");
    CSession session(path, CDataFileDocument::Access::Edit);
    session.Load();
    if (session.GetRoot()->IsFileReadOnly())
        Fail("The data file " + path + " is open read-only");
    CElement* pParent = parent.empty() ? session.GetRoot() : session.Find(parent);
    // A true result of CanAccept counts as a refusal here, and so does a false one of
    // IsChildCompatible.
    if (pParent->CanAccept(type) || !pParent->IsChildCompatible(type))
        Fail("The item " + parent + " does not take a " + kind);
    auto* pItem = dynamic_cast<CElement*>(session.GetDocument().CreateNode(type, true));
    if (!pItem)
        Fail("Cannot make a " + kind);
    if (bCaption)
        pItem->SetCaption(caption);
    // The cast gives null for a topic, so only a note gets the text.
    if (auto* pNote = dynamic_cast<CNoteNode*>(pItem))
        pNote->SetText(text);
    pParent->AddNode(pItem);
    session.Save();
    // Printed after the save, so an identifier on the output belongs to an item that was saved.
    std::fprintf(out, "%s\n", pItem->GetID().GetIDString().c_str());
    return 0;
}

int RunShow(const std::vector<std::string>& argsIn, std::FILE* out)
{
    std::vector<std::string> args = argsIn;
    std::string path = TakeFile(args, true);
    if (args.size() != 1)
        Fail("Usage: qbx show [FILE] {ID}");
    CSession session(path, CDataFileDocument::Access::Edit);
    session.Load();
    CElement* pItem = session.Find(args.front());
    std::fprintf(out, "%s\n", pItem->GetCaption().c_str());
    if (auto* pNote = dynamic_cast<CNoteNode*>(pItem)) {
        for (const std::string& line : pNote->GetTextLines())
            std::fprintf(out, "%s\n", line.c_str());
    }
    return 0;
}

int RunCheck(const std::vector<std::string>& argsIn, std::FILE* out)
{
    std::vector<std::string> args = argsIn;
    // A missing default file is not created, so checking it fails in Load instead of reporting on
    // a new, empty file.
    std::string path = TakeFile(args, false);
    if (!args.empty())
        Fail("Unexpected argument: " + args.front());
    CSession session(path, CDataFileDocument::Access::Inspect);
    session.Load();
    CSaveLoad& file = session.GetSaveLoad();
    long nItems = session.GetRoot()->CalcTreeSize(false);
    // An unclean close is only reported; the exit code still depends on the damage test that
    // follows.
    if (!file.GetClosedProperlyInPreviousSession())
        std::fprintf(out, "%s was not closed cleanly\n", path.c_str());
    if (file.IsCorrupted()) {
        std::fprintf(out, "%s is damaged\n", path.c_str());
        return 1;
    }
    std::fprintf(out, "%s: version %d, %ld items, no damage found\n", path.c_str(), file.GetStreamVersion(), nItems);
    return 0;
}

}  // namespace qbxhost
