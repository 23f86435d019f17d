// CCalExec: the program a calendar task runs when its alarm comes: the
// application (a program or a document), its command line, and the working
// folder (the application's own, or one given). A task owns at most one and
// stores it inside its archive form; the calendar manager starts it. A value;
// the thread that owns the model uses it.
//
// Archive form (texts in MFC's string form, afxarchive.h):
//   byte  enabled
//   text  application
//   text  command line
//   byte  use the application's folder
//   text  folder, only when that byte is 0
//
// Starting (Start): no shell is involved. An application that is an
// executable file (a path with a slash, or a name found on PATH) is spawned
// with the command line's words as its arguments: the line is split at
// blanks outside double quotes, the quotes go, nothing else is interpreted.
// Anything else is a document and goes to the desktop's opener (the command
// line then has no use). A switched-off record starts nothing.
//
// A record that came from outside (a mail, the local-mail stack, another
// program's paste or drop) is switched off and marked so (DisarmFromOutside);
// it starts nothing until the user switches it on again on this machine,
// which clears the mark. The mark is kept by the task's stream form.
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/cobject.h"

#include <string>
#include <sys/types.h>
#include <vector>

class CCalExec : public CObject {
public:
    CCalExec() = default;
    CCalExec(const CCalExec& other) = default;
    CCalExec& operator=(const CCalExec& other) = default;
    ~CCalExec() override = default;

    // All five fields, texts compared with case (not the mark).
    bool operator==(const CCalExec& other) const;
    bool operator!=(const CCalExec& other) const { return !(*this == other); }
    // Every record is valid.
    bool Valid() const { return true; }
    bool operator!() const { return !Valid(); }

    bool GetExecEnabled() const { return m_bExecEnabled; }
    // The user's switch: switching on also clears the mark of a record that
    // came from outside.
    void SetExecEnabled(bool bEnabled)
    {
        m_bExecEnabled = bEnabled;
        if (bEnabled)
            m_bFromOutside = false;
    }
    // The record came from outside and waits for the user's switch.
    bool IsFromOutside() const { return m_bFromOutside; }
    // Switches the record off and marks it as come from outside.
    void DisarmFromOutside()
    {
        m_bExecEnabled = false;
        m_bFromOutside = true;
    }
    const std::string& GetApplicationName() const { return m_sApplicationName; }
    void SetApplicationName(std::string name) { m_sApplicationName = std::move(name); }
    const std::string& GetCommandLineA() const { return m_sCommandLine; }
    void SetCommandLine(std::string line) { m_sCommandLine = std::move(line); }
    bool GetDefaultCurrentDirectory() const { return m_bDefaultCurrentDirectory; }
    void SetDefaultCurrentDirectory(bool bDefault) { m_bDefaultCurrentDirectory = bDefault; }
    const std::string& GetCurrentDirectoryA() const { return m_sCurrentDirectory; }
    void SetCurrentDirectoryA(std::string folder) { m_sCurrentDirectory = std::move(folder); }

    // Loading with the application's folder switched on leaves the folder
    // empty. Raises CArchiveException for bytes cut short.
    void Serialize(CArchive& ar);

    // The folder the program runs in: the application's own folder with the
    // switch on, else the record's folder (empty: this process's).
    std::string GetWorkingFolder() const;
    // Starts the program or opens the document; true when it was started or
    // handed over. False for a switched-off record and for one without an
    // application. With pChild, a spawned program's process id is stored
    // there (-1 for a document) and the caller waits for it; without, a
    // thread of its own reaps it.
    bool Start(pid_t* pChild = nullptr) const;
    // The words of a command line as Start passes them.
    static std::vector<std::string> SplitCommandLine(const std::string& line);

private:
    bool m_bExecEnabled = false;
    std::string m_sApplicationName;
    std::string m_sCommandLine;
    bool m_bDefaultCurrentDirectory = true;
    std::string m_sCurrentDirectory;
    bool m_bFromOutside = false;
};
