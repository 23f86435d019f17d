/*
 * Turns RTF into HTML and back by way of a process-wide table of sessions, each holding a picture
 * folder and the files of its last conversion. The public conversions run through Convert, which
 * opens a session, sets its folder, lets HrsConvert build the output in a global block and copies
 * that into the caller's buffer with a closing zero. The session stays open afterwards, so
 * GetPictureCount and GetPictureName can read its picture list until EndSession erases it. The
 * table has its own mutex, which is not held while a text is parsed or written.
 */
#include "corestore/texts/RTFHtmlConverter.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/fsutil/fsutil.h"
#include "platform/storage/storage.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

// One mutex for all converters, locked only in passing by PassCriticalSection. The session table
// does not rely on it; g_sessionMutex guards that.
std::mutex CRTFHtmlConverter::s_CriticalSection;

namespace {

// ---- the conversion library's sessions ----
//
// A session holds the picture folder of its conversions and the files the
// last one wrote. Sessions are process-wide; each converter uses its own.

struct SSession {
    // Empty until HrsSetPictureFolder accepts a folder; while it is empty no picture is written or
    // read.
    std::string sFolder;
    // Full paths in the order the conversion met the pictures. HrsConvert replaces the whole list
    // at its end.
    std::vector<std::string> vPictures;
};

// Guards g_sessions and g_nNextSession. It is not recursive, so a function holding it must not
// call another that takes it, such as FolderOf.
std::mutex g_sessionMutex;
std::map<DWORD, SSession> g_sessions;
DWORD g_nNextSession = 1;

// The picture name buffer of the library holds this many bytes with its zero.
constexpr std::size_t kPictureNameBuffer = 301;

DWORD HrsOpenSession()
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    // The number 0 is never given out, because m_dwSessionId uses 0 for "no session". After
    // 4294967295 the counter wraps to 0 and is moved on to 1.
    DWORD id = g_nNextSession++;
    if (g_nNextSession == 0)
        g_nNextSession = 1;
    g_sessions[id] = SSession();
    return id;
}

bool HrsEndSession(DWORD session)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    // Only the table entry goes; the picture files stay in their folder.
    return g_sessions.erase(session) == 1;
}

bool HrsSetPictureFolder(DWORD session, const std::string& folder)
{
    fsutil::FileStatus status;
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    auto it = g_sessions.find(session);
    // An unknown session or a path that is not an existing folder leaves the session's folder as
    // it was.
    if (it == g_sessions.end() || fsutil::GetFileSystem().GetStatus(folder, true, &status) != 0 ||
        status.type != fsutil::FileType::Folder)
        return false;
    it->second.sFolder = folder;
    return true;
}

std::string FolderOf(DWORD session)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    auto it = g_sessions.find(session);
    // Gives a copy, so the caller can go on using it without the lock.
    return it == g_sessions.end() ? std::string() : it->second.sFolder;
}

// Writes a picture into the folder under a name no other file has; the full
// path, or empty when it cannot be written (and nothing is left of it).
std::string WritePictureFile(const std::string& folder, const std::string& bytes, const std::string& extension)
{
    if (folder.empty())
        return {};
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        // The number has at least three digits: 1 gives image001 and 1000 gives image1000, each
        // followed by the extension as it was passed in.
        std::snprintf(name, sizeof(name), "image%03d", n);
        std::string path = folder + (folder.back() == '/' ? "" : "/") + name + extension;
        std::unique_ptr<fsutil::IFile> file;
        int error = fs.Create(path, 0600, &file);
        // Creating the file is itself the test whether the name is free, so two writers in the
        // same folder cannot take the same name. Any other error ends the search, since another
        // number would not help.
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {};
        if (file->WriteAt(0, bytes.data(), bytes.size()) != 0) {
            // The file is closed before it is removed, so no half-written picture stays behind.
            file.reset();
            fs.Remove(path);
            return {};
        }
        return path;
    }
    return {};
}

// The real path of a file named by a page, when it lies inside the folder.
std::string FileInsideFolder(const std::string& folder, std::string src);

// A source as the page gives it, else URL-decoded: an HTML writer escapes
// blanks and letters beyond ASCII in a picture's source.
std::string PictureFileInsideFolder(const std::string& folder, const std::string& src)
{
    std::string file = FileInsideFolder(folder, src);
    // The undecoded name goes first, so a file really called "a%20b.png" is found before "a b.png"
    // is tried.
    if (file.empty() && src.find('%') != std::string::npos)
        file = FileInsideFolder(folder, UrlDecode(src));
    return file;
}

std::string FileInsideFolder(const std::string& folder, std::string src)
{
    if (src.rfind("file://", 0) == 0)
        src = src.substr(7);
    if (src.empty() || src.find("://") != std::string::npos || src.rfind("data:", 0) == 0)
        return {};
    std::string candidate = src[0] == '/' ? src : folder + "/" + src;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::string base, file;
    // Both paths are resolved before they are compared, so ".." parts and symbolic links cannot
    // make an outside file look like an inside one.
    if (fs.ResolvePath(folder, &base) != 0 || fs.ResolvePath(candidate, &file) != 0)
        return {};
    // The slash after the folder must match too. With the folder "/tmp/p", the file
    // "/tmp/pics/a.png" shares the first 6 characters but has "i" at index 6, so it is refused.
    if (file.size() <= base.size() + 1 || file.compare(0, base.size(), base) != 0 || file[base.size()] != '/')
        return {};
    fsutil::FileStatus status;
    if (fs.GetStatus(file, true, &status) != 0 || status.type != fsutil::FileType::Regular)
        return {};
    return file;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return fsutil::ReadFile(path, &bytes, std::numeric_limits<std::uint64_t>::max() - 1) == 0;
}

// Converts in the session; a global block holding the output (with a zero
// after it), or null.
HGLOBAL HrsConvert(DWORD session, const BYTE* input, DWORD length, DWORD* outputLength, int direction)
{
    // The folder is read once, before the work starts, so the table lock is free during the
    // conversion.
    std::string folder = FolderOf(session);
    std::vector<std::string> pictures;
    std::string_view in(reinterpret_cast<const char*>(input), length);
    std::string out;
    // 2 is EDirection::RtfToHtml cast to int; any other value takes the HTML to RTF branch.
    if (direction == 2) {
        ter::CDocument doc;
        if (!ter::ReadRtf(in, doc))
            return nullptr;
        // Called for embedded objects as the HTML is written. It returns the bare file name for
        // the page, while the list keeps the full path; an empty answer means there is no picture
        // file to name.
        out = ter::WriteHtml(doc, [&](const ter::CEmbeddedObject& object) -> std::string {
            std::string bytes, extension;
            if (!object.bHasPicture || !ter::GetPictureFile(object.pict, bytes, extension))
                return {};
            std::string path = WritePictureFile(folder, bytes, extension);
            if (path.empty())
                return {};
            pictures.push_back(path);
            return path.substr(path.find_last_of('/') + 1);
        });
    } else {
        ter::CDocument doc;
        // Called for the pictures of the page. It fills in the bytes and the file path and gives
        // true, or false when the picture cannot be had.
        ter::ReadHtml(in, doc, [&](const std::string& src, ter::SHtmlImage& image) {
            if (src == "data:") {
                // A picture carried in the page: it becomes a file of the folder.
                ter::CPicture pict;
                std::string bytes, extension;
                // MakePicture and GetPictureFile check that the bytes are a picture they know and
                // supply the extension. The file itself gets the page's own bytes, not the re-made
                // ones.
                if (!ter::MakePicture(image.sBytes, pict) || !ter::GetPictureFile(pict, bytes, extension))
                    return false;
                image.sFilePath = WritePictureFile(folder, image.sBytes, extension);
                if (image.sFilePath.empty())
                    return false;
                pictures.push_back(image.sFilePath);
                return true;
            }
            std::string file = folder.empty() ? std::string() : PictureFileInsideFolder(folder, src);
            if (file.empty() || !ReadWholeFile(file, image.sBytes))
                return false;
            image.sFilePath = file;
            // A picture that was already in the folder is listed as well, although nothing was
            // written for it.
            pictures.push_back(file);
            return true;
        });
        out = ter::WriteRtf(doc);
    }
    // GHND asks for a zero-filled, movable block: the extra byte becomes the closing zero, and the
    // block has to be locked to get at its bytes. Even an empty output gets a block of one byte,
    // so null is left to mean failure.
    HGLOBAL block = GlobalAlloc(GHND, out.size() + 1);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), out.data(), out.size());
    GlobalUnlock(block);
    *outputLength = static_cast<DWORD>(out.size());
    // The lock is taken again only to hand over the list. If the session has been ended in the
    // meantime, the list is dropped and the output is still returned.
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    auto it = g_sessions.find(session);
    if (it != g_sessions.end())
        it->second.vPictures = std::move(pictures);
    return block;
}

bool HrsCopyOutput(BYTE* destination, DWORD length, HGLOBAL block)
{
    // GlobalSize may be larger than what was asked for, so only a block smaller than the length is
    // refused.
    if (!destination || !block || GlobalSize(block) < length)
        return false;
    std::memcpy(destination, GlobalLock(block), length);
    GlobalUnlock(block);
    return true;
}

int HrsGetPictureCount(DWORD session)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    auto it = g_sessions.find(session);
    // -1 stands for an unknown session, which keeps it apart from a conversion without pictures,
    // which gives 0.
    return it == g_sessions.end() ? -1 : static_cast<int>(it->second.vPictures.size());
}

// A name that does not fit the buffer fails rather than being cut.
bool HrsGetPictureName(DWORD session, DWORD index, char* buffer)
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    auto it = g_sessions.find(session);
    if (it == g_sessions.end() || index >= it->second.vPictures.size())
        return false;
    const std::string& name = it->second.vPictures[index];
    // With 301 bytes of buffer the longest name that fits has 300 bytes.
    if (name.size() + 1 > kPictureNameBuffer)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

// Waits for a call of another thread that holds the class lock, and holds
// nothing itself.
void PassCriticalSection(std::mutex& section)
{
    std::lock_guard<std::mutex> lock(section);
}

}  // namespace

CRTFHtmlConverter::CRTFHtmlConverter() = default;

CRTFHtmlConverter::~CRTFHtmlConverter()
{
    // Without this the entry would stay in the process-wide table after its converter is gone.
    if (m_dwSessionId != 0) {
        bool bEndSessionOk = EndSession();
        QBX_ASSERT(bEndSessionOk);
    }
}

void CRTFHtmlConverter::GetDefaultDownloadDir(std::string& csDir)
{
    csDir.clear();
    DWORD dwResult = 0;
    try {
        csDir = xdg::GetPrivateTempFolder();
        // The length serves as the success mark: after an exception it is still 0, so the
        // assertion below fires and the caller gets an empty folder.
        dwResult = static_cast<DWORD>(csDir.size());
    } catch (const std::exception&) {
        csDir.clear();
    }
    QBX_ASSERT(0 != dwResult);
}

bool CRTFHtmlConverter::EndSession()
{
    try {
        if (0 == m_dwSessionId) {
            QBX_ASSERT(0 != m_dwSessionId);
            return false;
        }
        bool bOk = HrsEndSession(m_dwSessionId);
        QBX_ASSERT(bOk);
        // The number is forgotten on success and failure alike, so the destructor does not try to
        // end the same session again.
        m_dwSessionId = 0;
        return bOk;
    } catch (...) {
        _brtrace_("Exception in CRTFHtmlConverter::EndSession()\n");
        _brstacktrace_();
        m_dwSessionId = 0;
        return false;
    }
}

bool CRTFHtmlConverter::Convert(CRowBytes& oBuffer, const BYTE* input, DWORD inputLength, const char* sPictureFolder,
                                EDirection direction, const char* exceptionTrace, bool bTextForm)
{
    int nStep = 0;
    try {
        PassCriticalSection(s_CriticalSection);
        // Converting a second time with one converter asserts, then ends the earlier session; its
        // picture list is lost from here on.
        if (0 != m_dwSessionId) {
            QBX_ASSERT(0 == m_dwSessionId);
            bool bEndSessionOk = EndSession();
            QBX_ASSERT(bEndSessionOk);
        }
        // The session stays open even when a later step fails. GetPictureCount then still succeeds
        // and gives 0 if HrsConvert failed.
        m_dwSessionId = HrsOpenSession();
        QBX_ASSERT(0 != m_dwSessionId);
        if (0 == m_dwSessionId) {
            _brtrace_(direction == EDirection::RtfToHtml ? "RTFToHtml - Unable to open HRS Session\n"
                                                          : "HTMLToRtf - Unable to open HRS Session\n");
            _brstacktrace_();
            return false;
        }
        nStep = 1;
        std::string folder = sPictureFolder ? sPictureFolder : "";
        if (folder.empty())
            GetDefaultDownloadDir(folder);
        // A refused folder does not stop the conversion. The session's folder stays empty and
        // pictures that need a file are left out.
        bool bOk = HrsSetPictureFolder(m_dwSessionId, folder);
        QBX_ASSERT(bOk);
        nStep = 3;
        DWORD nConvertedSize = 0;
        // The input is used up when this returns, before oBuffer is allocated anew. The text
        // overload of RTFToHtml depends on that order, as its input lies in oBuffer itself.
        HGLOBAL hGlobal = HrsConvert(m_dwSessionId, input, inputLength, &nConvertedSize, static_cast<int>(direction));
        nStep = 5;
        if (!hGlobal) {
            QBX_ASSERT(hGlobal);
            return false;
        }
        nStep = 6;
        // One byte more than the output: 10 bytes of HTML make a buffer of 11.
        BYTE* pBuffer = oBuffer.AllocBuffer(nConvertedSize + 1);
        if (!pBuffer) {
            _brassert_("NULL != pBuffer", __FILE__, __LINE__);
            GlobalFree(hGlobal);
            return false;
        }
        if ((nConvertedSize + 1) > oBuffer.GetBufferSize()) {
            _brassert_("(nConvertedSize + 1) <= (int)oBuffer.GetBufferSize()", __FILE__, __LINE__);
            GlobalFree(hGlobal);
            return false;
        }
        nStep = 7;
        // Zeroing everything first provides the closing zero, since the copy below writes only
        // nConvertedSize bytes.
        std::memset(pBuffer, 0, nConvertedSize + 1);
        nStep = 8;
        bool bResult = HrsCopyOutput(pBuffer, nConvertedSize, hGlobal);
        QBX_ASSERT(bResult);
        GlobalFree(hGlobal);
        return bResult;
    } catch (...) {
        // Only the text form says how far it came.
        if (bTextForm)
            _brtrace_("%s%d\n)", exceptionTrace, nStep);
        else
            _brtrace_("%s", exceptionTrace);
        _brstacktrace_();
        return false;
    }
}

bool CRTFHtmlConverter::RTFToHtml(CRowBytes& oBuffer, const char* sPictureFolder)
{
    // The whole buffer size is passed as the input length, so a closing zero in the buffer is part
    // of the input.
    CRowBytes input = oBuffer;
    return Convert(oBuffer, input.GetBuffer(), input.GetBufferSize(), sPictureFolder, EDirection::RtfToHtml,
                   "Exception in CRTFHtmlConverter::RTFToHtml(CRowBytes& oBuffer)\n");
}

bool CRTFHtmlConverter::RTFToHtml(std::string& csBuffer, const char* sPictureFolder)
{
    // An empty text asserts but counts as converted; no session is opened, and an earlier one
    // keeps its pictures.
    if (csBuffer.empty()) {
        QBX_ASSERT(0 < csBuffer.size());
        return true;
    }
    CRowBytes oBuffer;
    if (!oBuffer.AllocBuffer(static_cast<DWORD>(csBuffer.size() + 1)))
        return false;
    std::memcpy(oBuffer.GetBuffer(), csBuffer.data(), csBuffer.size());
    // The length leaves out the extra byte allocated above, so its value does not matter.
    bool bRes = Convert(oBuffer, oBuffer.GetBuffer(), static_cast<DWORD>(csBuffer.size()), sPictureFolder,
                        EDirection::RtfToHtml, "Exception in CRTFHtmlConverter::RTFToHtml(CRowBytes& oBuffer)\n");
    QBX_ASSERT(bRes);
    // The text is replaced only on success, without the closing zero: a buffer of 11 bytes gives a
    // text of 10.
    if (bRes)
        csBuffer.assign(reinterpret_cast<const char*>(oBuffer.GetBuffer()), oBuffer.GetBufferSize() - 1);
    return bRes;
}

bool CRTFHtmlConverter::HTMLToRtf(CRowBytes& oBuffer, const char* sPictureFolder)
{
    CRowBytes input = oBuffer;
    return Convert(oBuffer, input.GetBuffer(), input.GetBufferSize(), sPictureFolder, EDirection::HtmlToRtf,
                   "Exception in CRTFHtmlConverter::HTMLToRtf(CRowBytes& oBuffer)\n");
}

bool CRTFHtmlConverter::HTMLToRtf(const char* sHTML, CRowBytes& oBuffer, const char* sPictureFolder)
{
    if (!sHTML) {
        QBX_ASSERT(sHTML);
        return false;
    }
    // This is the one call that sets bTextForm, so its trace also gives the step reached.
    return Convert(oBuffer, reinterpret_cast<const BYTE*>(sHTML), static_cast<DWORD>(std::strlen(sHTML)),
                   sPictureFolder, EDirection::HtmlToRtf,
                   "Exception in CRTFHtmlConverter::HTMLToRtf(LPCTSTR sHTML, CRowBytes& oBuffer)", true);
}

bool CRTFHtmlConverter::GetPictureCount(DWORD& nCount)
{
    try {
        PassCriticalSection(s_CriticalSection);
        if (0 == m_dwSessionId) {
            QBX_ASSERT(0 != m_dwSessionId);
            return false;
        }
        // nCount is written only once the count is known to be valid; a caller's value survives a
        // failure.
        int nImageCount = HrsGetPictureCount(m_dwSessionId);
        if (nImageCount < 0) {
            QBX_ASSERT(0 <= nImageCount);
            return false;
        }
        nCount = static_cast<DWORD>(nImageCount);
        return true;
    } catch (...) {
        _brtrace_("Exception in CRTFHtmlConverter::GetPictureCount()\n");
        _brstacktrace_();
        return false;
    }
}

bool CRTFHtmlConverter::GetPictureName(DWORD nIndex, std::string& csName)
{
    try {
        PassCriticalSection(s_CriticalSection);
        if (0 == m_dwSessionId) {
            QBX_ASSERT(0 != m_dwSessionId);
            return false;
        }
        char buffer[kPictureNameBuffer];
        std::memset(buffer, 0, sizeof(buffer));
        if (!HrsGetPictureName(m_dwSessionId, nIndex, buffer)) {
            QBX_ASSERT(!"HrsGetPictName fault");
            return false;
        }
        // The name is read up to its zero, which HrsGetPictureName copies along with it.
        csName = buffer;
        return true;
    } catch (...) {
        _brtrace_("Exception in CRTFHtmlConverter::GetPictureName\n");
        _brstacktrace_();
        return false;
    }
}
