// The opener seam: hands an address or a file to the desktop, as the shell's
// "open" verb does (the help pages, documents). By default the desktop's
// opener, xdg-open, is started without a shell and not waited for; tests
// install a recording opener. Any thread; the installed opener must be safe
// for that.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <mutex>
#include <string>
#include <vector>

namespace ui {

class IOpener {
public:
    virtual ~IOpener() = default;
    // Asks the desktop to open the target; true when the request was handed
    // over (whether anything opens is the desktop's affair).
    virtual bool Open(const std::string& target) = 0;
};

// Starts a program (by default "xdg-open", looked up on PATH) with the target
// as its only argument, detached from this process. A target that begins with
// '-' is refused, so that it cannot pass for an option; an empty one too.
class CDesktopOpener : public IOpener {
public:
    explicit CDesktopOpener(std::string program = "xdg-open") : m_csProgram(std::move(program)) {}
    bool Open(const std::string& target) override;

private:
    std::string m_csProgram;
};

// Records every target and opens nothing.
class CRecordingOpener : public IOpener {
public:
    bool Open(const std::string& target) override;
    std::vector<std::string> GetTargets() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;   // guarded by m_mutex
};

// The installed opener (the desktop's unless another was set).
IOpener& GetOpener();
// Installs an opener, which must outlive its use; null restores the default.
void SetOpener(IOpener* opener);

// Whether opening the file would run it: a program's, script's or launcher's
// extension, or first bytes of a script line, an ELF or Windows program or a
// desktop entry.
bool IsRunnableFile(const std::string& name, const std::vector<BYTE>& bytes);
// The name without the characters a file name may not hold; "TempFile.dat"
// for one that is left empty or names a folder.
std::string SafeFileName(const std::string& name);
// A new file (0600) of the bytes under the name in the private temporary
// folder, as "name (N).ext" when the name is taken; its path, or "" when it
// cannot be written (nothing is left behind).
std::string WritePrivateCopy(const std::string& safeName, const std::vector<BYTE>& bytes);

// Installs a recording opener for a scope (tests).
class CScopedRecordingOpener : public CRecordingOpener {
public:
    CScopedRecordingOpener() { SetOpener(this); }
    ~CScopedRecordingOpener() override { SetOpener(nullptr); }
};

}  // namespace ui
