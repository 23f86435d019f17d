// What the commands of qbx share: a data file opened into a document of its
// own (CSession), the failure they raise, and the checks and options more
// than one family of commands uses. Main thread only.
#pragma once

#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "foundation/QBXException.h"
#include "host/CommandLine.h"
#include "host/DataFilePath.h"
#include "host/TerminalText.h"
#include "host/common/HostOptions.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/timetypes.h"

#include <string>

class CElement;
class CElementPropertyManager;
class CNode;

namespace qbxhost {

// Raises the text as qbx's failure, which the command line prints.
[[noreturn]] void Fail(const std::string& text);

// Whether anything stands at the path.
bool Exists(const std::string& path);

// Raises when the desktop program has the data file open: it changes the
// file there, and a change made here would meet its own. Reading stays
// allowed.
void RefuseWhileOpenInDesktop(const std::string& path);

// Whether a command may rewrite an older or damaged file whole.
enum class Rewriting { Refused, Allowed };

// One data file opened into the root of a document of its own, with the
// host's messages for what goes wrong.
class CSession {
public:
    CSession(const std::string& path, CDataFileDocument::Access access)
        : m_Path(path), m_Access(access), m_File(&m_Options, access, CDataFileDocument::Reports::ToCaller)
    {
    }
    // Closes the file; a backup the settings ask for at close that could
    // not be made (a full disk) is said on the standard error.
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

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
        if (FAILED(hr)) {
            std::string why = GetSystemMessageText(hr);
            while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
                why.pop_back();
            Fail("Cannot create the data file " + m_Path + (why.empty() ? std::string() : ": " + why));
        }
    }

private:
    void Open(Rewriting rewriting)
    {
        if (m_Access == CDataFileDocument::Access::Write)
            RefuseWhileOpenInDesktop(m_Path);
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
        if (SUCCEEDED(m_File.Save()))
            return;
        // Another program's file put in its place: where the changes went.
        if (GetSaveLoad().GetFailure() == CSaveLoad::Failure::Replaced)
            Fail(GetSaveLoad().GetFailureText());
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
    CDataFileDocument::Access m_Access;
    CHostOptions m_Options;
    CDataFileDocument m_File;
};

// A text of the data file as the user asked for it: byte for byte, or with
// its control characters escaped.
enum class Output { Escaped, Raw };

std::string Shown(const std::string& text, Output output, LineBreaks breaks = LineBreaks::Escape);

// A stream of the managers that the load could not read, for the user.
std::string UnreadStreamText(const CSaveLoad::UnreadStream& stream);

// Before a command writes a manager's records over its stream that did not
// read: refused (what says what stays), or with --convert done once a copy
// of the file is kept beside it.
void WriteOverUnread(CSession& session, const std::string& path, const CElementPropertyManager& manager,
                     const std::string& what, bool bConvert);

// "--convert", for the commands that change a file: an older or damaged one
// is rewritten first only when it is given.
void DeclareConvert(CLI::App& app, bool& bConvert);

// A local time written "YYYY-MM-DD HH:MM"; raises CUsageError naming the
// option for anything else.
COleDateTime ParseLocalTime(const std::string& text, const std::string& what);

// Refuses to put the item with what lies below it under the parent when
// its deepest item would lie deeper than a data file keeps its items (the
// file would read them back under its own item, as damage). The depth
// counts from the data file that holds the parent. Only the first
// collection's items are records of the item tree: a form's fields, in the
// other, are kept in its own stream and lie at no depth.
void CheckRoomBelow(const CElement& parent, const std::string& parentName, const CNode* pItem);

// The item named on the command line, opened for a change of the tree: the
// file must be writable and the item one below the file's own.
CElement* FindChangeable(CSession& session, const std::string& path, const std::string& text);

// A file written out over the data file it comes from would take the
// place of every item in it.
void RefuseToWriteOver(const std::string& dataFile, const std::string& out);

// Opens every data file nested below the session's file, deepest last, so
// that their items can be named.
void OpenNestedFiles(CSession& session);

}  // namespace qbxhost
