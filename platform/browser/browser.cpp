/*
 * Holds the table of editing commands, decides which addresses a page may load, and creates
 * browser documents through a replaceable factory. A request is judged by its scheme and the
 * caller's policy, with file addresses first turned into plain decoded paths. CreateDocument uses
 * whatever factory was registered before. ModuleFactory supplies one that loads the real browser
 * component from a shared library at the first document, so a program that never opens one never
 * loads it through here.
 */
#include "platform/browser/browser.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace browser {

namespace {

// The rows must stay in ascending order of id, because FindCommand does a binary search. A row
// added out of order could make itself or other commands impossible to find.
const std::vector<SCommand>& Table()
{
    // Page actions: the clipboard and the undo stack are the engine's, which
    // a script may not reach for the clipboard.
    static const std::vector<SCommand> table = {
        {IDM_COPY, CommandKind::Page, "copy", false},
        {IDM_CUT, CommandKind::Page, "cut", false},
        {IDM_DELETE, CommandKind::Editing, "delete", false},
        {IDM_FONTNAME, CommandKind::Editing, "fontName", false},
        {IDM_FONTSIZE, CommandKind::Editing, "fontSize", false},
        {IDM_PASTE, CommandKind::Page, "paste", false},
        {IDM_REDO, CommandKind::Page, "redo", false},
        {IDM_SELECTALL, CommandKind::Page, "selectAll", false},
        {IDM_UNDO, CommandKind::Page, "undo", false},
        {IDM_BACKCOLOR, CommandKind::Editing, "backColor", false},
        {IDM_BOLD, CommandKind::Editing, "bold", true},
        {IDM_FORECOLOR, CommandKind::Editing, "foreColor", false},
        {IDM_ITALIC, CommandKind::Editing, "italic", true},
        {IDM_JUSTIFYCENTER, CommandKind::Editing, "justifyCenter", true},
        {IDM_JUSTIFYLEFT, CommandKind::Editing, "justifyLeft", true},
        {IDM_JUSTIFYRIGHT, CommandKind::Editing, "justifyRight", true},
        {IDM_UNDERLINE, CommandKind::Editing, "underline", true},
        {IDM_FIND, CommandKind::Host, "find", false},
        {IDM_FONT, CommandKind::Host, "font", false},
        {IDM_STRIKETHROUGH, CommandKind::Editing, "strikeThrough", true},
        {IDM_CLEARSELECTION, CommandKind::Editing, "clearSelection", false},
        {IDM_HYPERLINK, CommandKind::Editing, "createLink", false},
        {IDM_IMAGE, CommandKind::Editing, "insertImage", false},
        {IDM_ORDERLIST, CommandKind::Editing, "insertOrderedList", true},
        {IDM_UNORDERLIST, CommandKind::Editing, "insertUnorderedList", true},
        {IDM_INDENT, CommandKind::Editing, "indent", false},
        {IDM_OUTDENT, CommandKind::Editing, "outdent", false},
        {IDM_HTMLEDITMODE, CommandKind::Host, "editMode", false},
        {IDM_COMPOSESETTINGS, CommandKind::Host, "composeSettings", false},
        {IDM_OVERRIDE_CURSOR, CommandKind::Host, "overrideCursor", false},
    };
    return table;
}

// Only ASCII letters change, whatever the locale, which suits schemes and host names.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Returns -1 for anything but a hex digit, so that FilePath can tell a real escape from a stray
// percent sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a file address, escapes decoded; empty for one with a host
// other than localhost, a query, a fragment, a NUL or a ".." step.
std::string FilePath(const std::string& url)
{
    // The caller must already have matched the scheme "file" in any case, which makes the prefix
    // exactly five characters long.
    std::string rest = url.substr(5);   // after "file:"
    if (rest.rfind("//", 0) == 0) {
        rest.erase(0, 2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return std::string();
        const std::string host = Lower(rest.substr(0, slash));
        if (!host.empty() && host != "localhost")
            return std::string();
        rest.erase(0, slash);
    }
    // Query and fragment marks are looked for before decoding, so an escaped one is still allowed
    // as part of a file name: "%3F" becomes a plain question mark.
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string::npos)
        return std::string();
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // "%41" becomes 4 * 16 + 1 = 65, the letter A. An incomplete or malformed escape such as
        // "%4" at the end is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // These checks need the decoded path, since "%00" and "%5C" show their characters only now. A
    // NUL would also cut the path short in C file functions.
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return std::string();
    // Compares whole steps, so "/a/../b" is refused but a name like "..x" is not. Running after
    // decoding, it catches "%2e%2e" too, and the bound includes the last step, which has no slash
    // behind it.
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string step = path.substr(at, end - at);
        if (step == "..")
            return std::string();
        at = end + 1;
    }
    return path;
}

// The slash added to the folder keeps "/a/b" from matching "/a/bc/x". The folder itself is not
// inside itself, and an empty folder name matches nothing, where it would otherwise become the
// root.
bool InFolder(const std::string& path, std::string folder)
{
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// Guards the factory that is set in one place and read in another; both take it before they call
// Factory.
std::mutex s_FactoryMutex;
DocumentFactory& Factory()
{
    static DocumentFactory factory;
    return factory;
}

// Looks up the address of this very function to learn which binary holds the code. The result
// keeps its trailing slash, so a file name can be appended directly; on failure it is empty, which
// leaves the bare name.
std::string LibraryFolder()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

const std::vector<SCommand>& Commands()
{
    return Table();
}

// lower_bound gives the first row whose id is not smaller, so equality must still be checked. The
// pointer refers to the static table and stays valid; an unknown id gives null.
const SCommand* FindCommand(UINT id)
{
    const std::vector<SCommand>& table = Table();
    auto it = std::lower_bound(table.begin(), table.end(), id, [](const SCommand& c, UINT v) { return c.id < v; });
    return it != table.end() && it->id == id ? &*it : nullptr;
}

// Anything not expressly allowed is refused, including addresses without a scheme. For example,
// with bRemote set but bScripts off, an https picture passes, a style sheet does not, and a top
// document passes only with bNavigation.
bool IsRequestAllowed(const SContentPolicy& policy, const std::string& url, RequestKind kind)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string scheme = Lower(url.substr(0, colon));
    // This comes before the data and about schemes, so a frame is refused without bNavigation even
    // when its content is inline.
    if (kind == RequestKind::Frame && !policy.bNavigation)
        return false;
    if (scheme == "data" || scheme == "about")
        return true;
    // Without the page's scripts, only pictures are ever fetched: a
    // script, a style sheet or a font of a mail stays where it is.
    if (scheme == "http" || scheme == "https")
        return policy.bRemote && (policy.bScripts || kind == RequestKind::Picture ||
                                  (kind == RequestKind::TopDocument && policy.bNavigation));
    // Local files depend on the policy's lists alone: an exact match with a listed file, or a
    // place below a listed folder. The remote and script switches play no part.
    if (scheme == "file") {
        const std::string path = FilePath(url);
        if (path.empty())
            return false;
        if (std::find(policy.localFiles.begin(), policy.localFiles.end(), path) != policy.localFiles.end())
            return true;
        return std::any_of(policy.localFolders.begin(), policy.localFolders.end(),
                           [&](const std::string& folder) { return InFolder(path, folder); });
    }
    return false;
}

// Chromium, on which Qt WebEngine is built, won't start as root with its sandbox on. The variable
// has to be set before the engine starts, and the last argument replaces a value that is already
// there.
void PrepareEngineForThisUser()
{
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

void SetDocumentFactory(DocumentFactory factory)
{
    std::lock_guard<std::mutex> lock(s_FactoryMutex);
    Factory() = std::move(factory);
}

std::unique_ptr<IBrowserDocument> CreateDocument(HWND host, const SContentPolicy& policy, std::string& why)
{
    DocumentFactory factory;
    {
        // The factory is copied under the lock and called after its release. A slow factory then
        // blocks nobody, and one that calls SetDocumentFactory does not deadlock.
        std::lock_guard<std::mutex> lock(s_FactoryMutex);
        factory = Factory();
    }
    if (!factory) {
        why = "This program has no web browser component here.";
        return nullptr;
    }
    return factory(host, policy, why);
}

// Making the factory loads nothing; the library is opened at the first call. The outcome is kept
// for the process, so after a failure each later call reports the same reason without another
// attempt.
DocumentFactory ModuleFactory()
{
    return [](HWND host, const SContentPolicy& policy, std::string& why) -> std::unique_ptr<IBrowserDocument> {
        static std::once_flag once;
        static ModuleEntry entry = nullptr;
        static std::string failure;
        std::call_once(once, [] {
            // Loaded for good: its objects and Qt's engine live as long as
            // the program.
            const std::string beside = LibraryFolder() + kModuleLibrary;
            // The copy next to this binary is preferred, then the loader's usual search by bare
            // name. RTLD_NOW resolves the symbols at once, so an unresolved function fails here
            // with a message and not in the middle of a later call.
            void* library = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (!library)
                library = ::dlopen(kModuleLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (!library) {
                const char* error = ::dlerror();
                failure = std::string("The web browser component cannot be loaded: ") + (error ? error : kModuleLibrary);
                return;
            }
            // The exported symbol is a function that returns the real entry point. A missing
            // symbol and a null answer lead to the same message.
            auto function = reinterpret_cast<ModuleEntryFunction>(::dlsym(library, kModuleEntry));
            entry = function ? function() : nullptr;
            if (!entry)
                failure = std::string("The web browser component ") + beside + " answers no " + kModuleEntry + ".";
        });
        // Both statics are written inside call_once alone, which finishes before any caller gets
        // here, so reading them needs no lock.
        if (!entry) {
            why = failure;
            return nullptr;
        }
        return entry(host, policy, why);
    };
}

}  // namespace browser
