/*
 * Moves files between local disk and FTP or HTTP servers through libcurl, blocking the caller
 * until done. A CRemoteFile keeps the address, credentials and last known server time; for a
 * transfer it builds a CRemoteFileRequest with CreateRequest, hands over its settings, runs it,
 * and takes time and byte count back before dropping it. Downloads go through GetFile and uploads
 * through UploadFile, both with handles from OpenHandle. A process-wide abort flag and one
 * progress observer are shared by the requests. The remote-site dialog reaches CRemoteFile through
 * a filler registered at start-up.
 */
#include "corestore/remote/RemoteFile.h"

#include "corestore/Raise_p.h"
#include "corestore/kinds/FileAttachment.h"
#include "platform/curlcalls/curlcalls.h"
#include "platform/curlcalls/transferpolicy.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "widgetkit/AuthenticationDialog.h"
#include "widgetkit/FileQuery.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

constexpr char kSource[] = "RemoteFile";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The scheme's length and service; 0 for a scheme no transfer speaks.
std::size_t SchemeLength(const std::string& url, int* pService = nullptr)
{
    struct Scheme {
        const char* prefix;
        int service;
    };
    static const Scheme kSchemes[] = {{"ftp://", CRemoteFileRequest::kFtp},
                                      {"ftps://", CRemoteFileRequest::kFtp},
                                      {"http://", CRemoteFileRequest::kHttp},
                                      {"https://", CRemoteFileRequest::kHttp}};
    for (const Scheme& s : kSchemes) {
        if (StartsWith(url, s.prefix)) {
            if (pService)
                *pService = s.service;
            return std::char_traits<char>::length(s.prefix);
        }
    }
    return 0;
}

COleDateTime LocalOleTime(std::time_t t)
{
    std::tm local {};
    if (!::localtime_r(&t, &local))
        return COleDateTime();
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

// The local file of a download: the request's own file (continued or
// written anew) or a replacement of the one at the name.
struct CTransfer {
    // Either pFile or save takes the bytes of a download; Write prefers save when it is set. An
    // upload uses this type without either, for its abort test alone.
    std::unique_ptr<fsutil::IFile> pFile;
    std::uint64_t nOffset = 0;   // where pFile's next bytes go
    std::optional<fsutil::CSaveFile> save;
    // Bytes that arrived in this run; what a continued file already held is not in it.
    std::uint64_t nBytes = 0;
    // Points at the request's own abort flag, so the request must outlive the transfer.
    const bool* pAbort = nullptr;
    int nWriteError = 0;

    // Answers 0 or the file system's error code. The offset moves on only after a successful
    // write, so the next piece follows the last one stored.
    int Write(const char* pData, std::size_t n)
    {
        if (save)
            return save->Write(std::string_view(pData, n)) ? 0 : save->GetError();
        const int error = pFile->WriteAt(nOffset, pData, n);
        if (error == 0)
            nOffset += n;
        return error;
    }

    // libcurl's write callback. It must return the full byte count; CURL_WRITEFUNC_ERROR makes
    // easy_perform stop with an error. The local error is kept in nWriteError because libcurl's
    // code does not tell why the write failed.
    static std::size_t OnWrite(char* pData, std::size_t size, std::size_t count, void* pUser)
    {
        auto* pSelf = static_cast<CTransfer*>(pUser);
        const std::size_t n = size * count;
        if (pSelf->Aborted())
            return CURL_WRITEFUNC_ERROR;
        if (int error = pSelf->Write(pData, n); error != 0) {
            pSelf->nWriteError = error;
            return CURL_WRITEFUNC_ERROR;
        }
        pSelf->nBytes += n;
        // The observer runs inside the transfer, after the bytes are stored, and a slow one holds
        // the download up.
        if (auto& observer = CRemoteFileRequest::ProgressObserver())
            observer(pSelf->nBytes);
        return n;
    }
    // Also while nothing arrives, so that a stalled server can be left.
    static int OnProgress(void* pUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // A non-zero answer makes libcurl give up the transfer.
        return static_cast<CTransfer*>(pUser)->Aborted() ? 1 : 0;
    }
    bool Aborted() const { return CRemoteFileRequest::bGlobalAbortFileTransfer || (pAbort && *pAbort); }
};

// Opens the request's own local file, made private when missing; a
// symbolic link planted at its name is never followed.
int OpenOwnFile(const std::string& path, std::unique_ptr<fsutil::IFile>* file)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    const int error = fs.Create(path, 0600, file);
    // Only a name in use leads to opening the existing file, whose content is kept; GetFile then
    // truncates it or continues at its end. Any other error goes back as it is.
    return error == EEXIST ? fs.Open(path, fsutil::OpenMode::ReadWriteNoFollow, file) : error;
}

// The remote-site dialog's choice as a remote file: the file queries of
// every caller that hands one a remote file fill it so.
void FillFromRemoteSite(CRemoteFile& file, const CRemoteSiteChoice& choice)
{
    file.SetUrl(choice.url);
    file.SetUserID(choice.user);
    // SetPassword would replace the text; clearing first overwrites the old characters.
    file.ClearPassword();
    file.SetPassword(choice.password);
    file.SetPort(choice.port);
    file.SetFlag(CRemoteFile::kAnonymous, choice.bAnonymous);
    file.SetFlag(CRemoteFile::kSavePassword, choice.bSavePassword);
    file.SetFlag(CRemoteFile::kPassiveMode, choice.bPassive);
    // SaveAttachmentAs reads this mark to learn that a remote site was chosen and not a local
    // file.
    file.SetModified(true);
}

// The comma expression registers the filler while the program's static objects are set up; the
// value is merely true and is not read.
[[maybe_unused]] const bool g_bFillerSet = (SetRemoteFileFiller(&FillFromRemoteSite), true);

}  // namespace

// --- Requests ------------------------------------------------------------------------

std::atomic<bool> CRemoteFileRequest::bGlobalAbortFileTransfer {false};

std::function<void(std::uint64_t)>& CRemoteFileRequest::ProgressObserver()
{
    // One slot for the whole process, returned by reference so that a caller can assign it; a new
    // observer replaces the one before. It is created on first use, which avoids depending on the
    // order of static initialization.
    static std::function<void(std::uint64_t)> s_Observer;
    return s_Observer;
}

void CRemoteFileRequest::SetTrustedAuthorities(const std::string& pemFile)
{
    curlcalls::SetTrustedAuthorities(pemFile);
}

CRemoteFileRequest::~CRemoteFileRequest() = default;

std::string CRemoteFileRequest::GetTempFileName(const std::string& url)
{
    std::string name = url.substr(url.find_last_of('/') + 1);
    name = name.substr(0, name.find_first_of("?#"));
    name = CFileAttachment::GetValidFileName(name);
    // "." and ".." name folders and could not be created as files.
    if (name.empty() || name == "." || name == "..")
        name = "download";
    const std::string folder = xdg::GetPrivateTempFolder();
    const std::size_t dot = name.rfind('.');
    // A leading dot is part of the name, not the start of an extension: ".profile" is numbered as
    // ".profile (1)".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int i = 0; i < 10000; ++i) {
        const std::string path = folder + "/" + (i == 0 ? name : stem + " (" + std::to_string(i) + ")" + extension);
        // A new file only: a link planted at the name is taken as a name in use.
        std::unique_ptr<fsutil::IFile> file;
        const int error = fsutil::GetFileSystem().Create(path, 0600, &file);
        if (error == 0)
            return path;
        // Another number helps only against a name in use; a full disk or a missing folder would
        // fail the same way each time.
        if (error != EEXIST)
            break;
    }
    return {};
}

// Checks the URL and builds a request with one entry, or answers null. localFile works both ways:
// when empty it receives the name of a new temporary file, and the entry is marked bCreated so
// that a failed download removes it.
std::unique_ptr<CRemoteFileRequest> CRemoteFileRequest::CreateRequest(const std::string& url, const std::string& user,
                                                                      const std::string& password,
                                                                      std::string& localFile, unsigned short port,
                                                                      bool bOverwrite, bool bResume,
                                                                      bool bShowUrlError)
{
    std::string fixed = url;
    for (char& c : fixed) {
        if (c == '\\')
            c = '/';
    }
    int nService = kNone;
    const std::size_t nScheme = SchemeLength(fixed, &nService);
    CURLU* pUrl = curlcalls::url();
    // The scheme is tested first, since libcurl's parser may accept schemes that no transfer here
    // speaks.
    const bool bValid = nScheme > 0 && pUrl && curlcalls::url_set(pUrl, CURLUPART_URL, fixed.c_str(), 0) == CURLUE_OK;
    char* pHost = nullptr;
    char* pPath = nullptr;
    if (bValid) {
        curlcalls::url_get(pUrl, CURLUPART_HOST, &pHost, 0);
        curlcalls::url_get(pUrl, CURLUPART_PATH, &pPath, 0);
    }
    std::unique_ptr<CRemoteFileRequest> pRequest;
    if (bValid && pHost && *pHost) {
        pRequest.reset(new CRemoteFileRequest);
        pRequest->m_nService = nService;
        pRequest->m_Server = pHost;
        const std::string object = pPath ? pPath : "";
        const std::size_t slash = object.rfind('/');
        // The folder loses its leading slash and keeps the trailing one: in "/pub/dir/f.txt" the
        // last slash is at 8, and substr(1, 8) gives "pub/dir/". A file at the root leaves the
        // folder empty.
        if (slash != std::string::npos && slash > 0)
            pRequest->m_Folder = object.substr(1, slash);
    }
    // libcurl allocated both strings, so they go back through its own free, which accepts null for
    // a part that was not found.
    curlcalls::free(pHost);
    curlcalls::free(pPath);
    curlcalls::url_cleanup(pUrl);
    if (!pRequest) {
        if (bShowUrlError)
            ::AfxMessageBox("Please specify a valid URL");
        return nullptr;
    }
    Request entry;
    entry.url = fixed;
    entry.bOverwrite = bOverwrite;
    entry.bResume = bResume;
    entry.port = port;
    if (localFile.empty()) {
        localFile = GetTempFileName(fixed);
        if (localFile.empty())
            return nullptr;
        entry.bCreated = true;
    }
    entry.localFile = localFile;
    pRequest->m_Entries.push_back(entry);
    pRequest->m_User = user;
    pRequest->m_Password = password;
    return pRequest;
}

// Runs the entries in the calling thread; an asynchronous call is refused by the check below.
bool CRemoteFileRequest::Download(bool bAsynchronous)
{
    if (bAsynchronous)
        corestore::RaiseUnless(false, "false", kSource);
    m_bDownloading = true;
    if (Run())
        return true;
    // What a failed download made does not stay behind.
    for (const Request& entry : m_Entries) {
        // Only files that CreateRequest made are removed; a file the caller named is left to
        // GetFile, which keeps its old content on failure. Entries fetched before the failing one
        // lose their temporary files too.
        if (entry.bCreated)
            fsutil::GetFileSystem().Remove(entry.localFile);
    }
    return false;
}

bool CRemoteFileRequest::Run()
{
    // The request's own abort mark starts afresh with each run, whereas the global one is only
    // read here and stays set until someone clears it.
    m_bAbort = false;
    m_nTransferred = 0;
    for (Request& entry : m_Entries) {
        if (bGlobalAbortFileTransfer || m_bAbort)
            return false;
        if (m_nService != kFtp && m_nService != kHttp) {
            ::AfxMessageBox("Please specify a valid URL");
            return false;
        }
        // The access log is consulted before the first byte is fetched, and for FTP alone.
        if (m_bAccessCheck && m_nService == kFtp && !IsFreeToEdit(entry.url))
            return false;
        if (!GetFile(entry))
            return false;
    }
    return true;
}

namespace {

std::string FileNameOf(const std::string& url)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is the name.
    return url.substr(url.rfind('/') + 1);
}

std::string ServerErrorSentence(const std::string& name)
{
    return "Due to a server error, the edit privileges of the " + name + " file are currently unknown.";
}

std::string ServerErrorQuestion(const std::string& name)
{
    return ServerErrorSentence(name) + "\n" + "Do you want to save your data with a possible risk of overwriting?\n" +
           "changes made by another user of this file?\n" + "If not, your changes will be lost.\n" +
           "The safest action is to copy your changes to Notepad;\n" + "choose No; and add your changes later.";
}

}  // namespace

bool CRemoteFileRequest::IsFreeToEdit(const std::string& url)
{
    // A file fetched for editing is fetched only while nobody else has it
    // open; otherwise nothing is transferred and the user is told why.
    std::string who;
    // 1 is free, 0 in use with the holder in who, and -1 unknown. Unknown counts as not free.
    const int nState = CheckAccessLog(url, std::time(nullptr), who);
    if (nState == 1)
        return true;
    const std::string name = FileNameOf(url);
    if (nState == 0)
        ::AfxMessageBox(("The file " + name + " is in use by " + who + ".").c_str(), MB_OK | MB_ICONWARNING);
    else
        ::AfxMessageBox(ServerErrorSentence(name).c_str(), MB_OK | MB_ICONWARNING);
    return false;
}

// Fetches one entry in three stages: open the local target, run the transfer, then commit or sync.
// m_WriteTime and m_nTransferred change only after the last stage has succeeded.
bool CRemoteFileRequest::GetFile(Request& entry)
{
    // A partial file is continued only when asked. Otherwise the bytes go to
    // a new file beside it that replaces it once whole, so that a failed
    // download neither leaves a file nor spoils the one that was there.
    CTransfer transfer;
    transfer.pAbort = &m_bAbort;
    int error = 0;
    // A file this request created has nothing worth keeping and is written directly; a caller's
    // file takes the replacement path unless it is to be continued.
    if (entry.bResume || entry.bCreated) {
        error = OpenOwnFile(entry.localFile, &transfer.pFile);
        if (error == 0)
            error = entry.bResume ? transfer.pFile->GetSize(&transfer.nOffset) : transfer.pFile->SetSize(0);
    } else {
        // The new file replaces a link at the name, never what it points to.
        fsutil::SaveOptions options;
        options.bOwnName = true;
        options.bOtherNamesOwn = true;
        transfer.save.emplace(entry.localFile, options);
        if (!transfer.save->Open())
            error = transfer.save->GetError();
    }
    if (error != 0) {
        _brtrace_("Cannot write the download into its local file (%d)\n", error);
        return false;
    }
    // Bytes already on disk, non-zero only for a continued file; the server is asked to start from
    // there.
    const curl_off_t nHave = static_cast<curl_off_t>(transfer.nOffset);

    CURL* e = static_cast<CURL*>(OpenHandle(entry.url, entry.port));
    if (!e)
        return false;
    curlcalls::easy_setopt(e, CURLOPT_FILETIME, 1L);
    // An HTTP status of 400 or more then fails the transfer, so that an error page is not stored
    // as the file.
    curlcalls::easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    if (nHave > 0)
        curlcalls::easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, nHave);
    // A small receive buffer hands OnWrite small pieces, so the observer and the abort flag are
    // served often.
    curlcalls::easy_setopt(e, CURLOPT_BUFFERSIZE, 1024L);
    curlcalls::easy_setopt(e, CURLOPT_WRITEFUNCTION, &CTransfer::OnWrite);
    curlcalls::easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curlcalls::easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // libcurl calls this only with NOPROGRESS turned off, as above.
    curlcalls::easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CTransfer::OnProgress);
    curlcalls::easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curlcalls::easy_perform(e);
    long status = 0;
    // Status and file time have to be read before the handle is cleaned up.
    curlcalls::easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t nFileTime = -1;
    curlcalls::easy_getinfo(e, CURLINFO_FILETIME_T, &nFileTime);
    curlcalls::easy_cleanup(e);
    bool bDone = code == CURLE_OK;
    if (!bDone)
        // The reason only: the URL may be long and the server's text is not ours.
        _brtrace_("File transfer failed: %s (%d)\n", curlcalls::easy_strerror(code), transfer.nWriteError);
    // FAILONERROR lets statuses below 400 through. A 302 that ends the transfer is no file, while
    // the 206 of a continued download lies within the accepted range. FTP reply codes are not
    // judged here.
    if (bDone && m_nService == kHttp && (status < 200 || status > 299)) {
        _brtrace_("HTTP Query Failed\n");
        bDone = false;
    }
    if (bDone) {
        // Commit puts the finished file in the old one's place; a file written directly is only
        // flushed. Either can still fail after a complete transfer, for instance on a full disk,
        // and then the download counts as failed.
        error = transfer.save ? (transfer.save->Commit() ? 0 : transfer.save->GetError()) : transfer.pFile->Sync();
        if (error != 0) {
            _brtrace_("Cannot write the download into its local file (%d)\n", error);
            bDone = false;
        }
    }
    // Discarding leaves the earlier file untouched. A directly written file stays as it is: a
    // continued one can be continued again, and a created one is removed by Download.
    if (!bDone) {
        if (transfer.save)
            transfer.save->Discard();
        return false;
    }
    // -1 means the server gave no time; m_WriteTime then keeps the value it had before.
    if (nFileTime >= 0)
        m_WriteTime = LocalOleTime(static_cast<std::time_t>(nFileTime));
    // Counts the whole file: 300 bytes on disk plus 700 received give 1000.
    m_nTransferred += static_cast<std::uint64_t>(nHave) + transfer.nBytes;
    return true;
}

// Gives a libcurl handle that carries this request's credentials and password rule. The caller
// casts it to CURL*, checks it for null and must clean it up.
void* CRemoteFileRequest::OpenHandle(const std::string& url, unsigned short port)
{
    curlcalls::CTransferPolicy policy;
    policy.user = m_User;
    policy.password = m_Password;
    policy.port = port;
    policy.bAllowPasswordInClear = m_bAllowPasswordInClear;
    return curlcalls::OpenPolicyHandle(url, policy);
}

// Asks for size and time without fetching the content. On false both outputs are left alone; on
// true the size may still be -1 when the server does not tell it.
bool CRemoteFileRequest::LookUp(const std::string& url, unsigned short port, std::int64_t& size, COleDateTime& time)
{
    CURL* e = static_cast<CURL*>(OpenHandle(url, port));
    if (!e)
        return false;
    curlcalls::easy_setopt(e, CURLOPT_NOBODY, 1L);
    curlcalls::easy_setopt(e, CURLOPT_FILETIME, 1L);
    const CURLcode code = curlcalls::easy_perform(e);
    curl_off_t nSize = -1;
    curl_off_t nTime = -1;
    curlcalls::easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nSize);
    curlcalls::easy_getinfo(e, CURLINFO_FILETIME_T, &nTime);
    curlcalls::easy_cleanup(e);
    if (code != CURLE_OK)
        return false;
    size = nSize;
    time = nTime >= 0 ? LocalOleTime(static_cast<std::time_t>(nTime)) : COleDateTime();
    return true;
}

std::string CRemoteFileRequest::GetAccessLogUrl(const std::string& fileUrl)
{
    const std::size_t slash = fileUrl.rfind('/');
    const std::size_t dot = fileUrl.rfind('.');
    // A dot counts only inside the file name and not as its first character: "/a/f.txt" gives
    // "/a/f.log", "/a/.rc" gives "/a/.rc.log", and the dots of a host name are passed over.
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
                                 ? fileUrl.substr(0, dot)
                                 : fileUrl;
    return stem + ".log";
}

std::string CRemoteFileRequest::ReadAccessLogRecord(const std::string& bytes)
{
    std::string who;
    // Takes the first line, at most 256 bytes; without a line end find_first_of gives npos and the
    // limit decides. "DESK7\r\nmore" gives "DESK7".
    for (char c : bytes.substr(0, std::min<std::size_t>(bytes.find_first_of("\r\n"), 256))) {
        // Control characters are dropped because the name goes into a message. The cast keeps
        // UTF-8 bytes, which would be negative in a signed char.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            who += c;
    }
    return who;
}

// Answers 1 when the file is free, 0 when someone has it open, and -1 when that cannot be told.
// who is set only with 0.
int CRemoteFileRequest::CheckAccessLog(const std::string& fileUrl, std::time_t now, std::string& who)
{
    const std::string url = GetAccessLogUrl(fileUrl);
    CURL* e = static_cast<CURL*>(OpenHandle(url, 0));
    if (!e)
        return -1;
    // The time first: a record missing or past its half hour is not read.
    curlcalls::easy_setopt(e, CURLOPT_NOBODY, 1L);
    curlcalls::easy_setopt(e, CURLOPT_FILETIME, 1L);
    CURLcode code = curlcalls::easy_perform(e);
    curl_off_t nTime = -1;
    curlcalls::easy_getinfo(e, CURLINFO_FILETIME_T, &nTime);
    // No log means no user. A log 1801 seconds old has lapsed, one of exactly 1800 still holds.
    // Without a time (-1) the log is taken as current and read.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND || (code == CURLE_OK && nTime >= 0 && now - nTime > 30 * 60)) {
        curlcalls::easy_cleanup(e);
        return 1;
    }
    if (code != CURLE_OK) {
        curlcalls::easy_cleanup(e);
        return -1;
    }
    struct CRecord {
        std::string bytes;
        static std::size_t OnWrite(char* p, std::size_t size, std::size_t count, void* pUser)
        {
            auto* pSelf = static_cast<CRecord*>(pUser);
            const std::size_t n = size * count;
            // A name is a line; the rest of a large record is not wanted.
            if (pSelf->bytes.size() < 4096)
                pSelf->bytes.append(p, std::min<std::size_t>(n, 4096 - pSelf->bytes.size()));
            // The full count is returned even when bytes were dropped, since a smaller one would
            // make libcurl fail the transfer.
            return n;
        }
    } record;
    // The same handle is used again, so the request for content is switched back on.
    curlcalls::easy_setopt(e, CURLOPT_NOBODY, 0L);
    curlcalls::easy_setopt(e, CURLOPT_WRITEFUNCTION, &CRecord::OnWrite);
    curlcalls::easy_setopt(e, CURLOPT_WRITEDATA, &record);
    code = curlcalls::easy_perform(e);
    curlcalls::easy_cleanup(e);
    if (code != CURLE_OK)
        return -1;
    // An empty or unprintable record still means in use, so the message needs some name.
    who = "someone else";
    const std::string name = ReadAccessLogRecord(record.bytes);
    if (!name.empty())
        who = name;
    return 0;
}

// Gives the name a file has while it is being sent: a "t" goes before the extension, which loses
// its last character. "page.html" becomes "page.thtm", "notes" becomes "notes.t".
std::string CRemoteFileRequest::GetUploadTempName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name + ".t";
    std::string extension = name.substr(dot + 1);
    if (!extension.empty())
        extension.pop_back();
    return name.substr(0, dot) + ".t" + extension;
}

// Sends the entries in order and stops at the first failure; those already sent stay on the
// server. The options are stored in members because UploadFile reads them there.
bool CRemoteFileRequest::Upload(bool bAsynchronous, bool bRename, bool bInUse, bool)
{
    if (bAsynchronous)
        corestore::RaiseUnless(false, "false", kSource);
    m_bDownloading = false;
    m_bRename = bRename;
    m_bInUse = bInUse;
    m_bAbort = false;
    m_nTransferred = 0;
    for (const Request& entry : m_Entries) {
        if (bGlobalAbortFileTransfer || m_bAbort || !UploadFile(entry))
            return false;
    }
    return true;
}

// Goes through the checks and questions first, so that a refusal leaves the server untouched, then
// sends the file, renames it if asked, and notes its new server time. HTTP addresses are refused.
bool CRemoteFileRequest::UploadFile(const Request& entry)
{
    if (m_nService != kFtp) {
        _brtrace_("Please enter a valid FTP URL\n");
        return false;
    }
    const std::size_t slash = entry.url.rfind('/');
    // An address that ends in a slash names a folder and gives an empty name, which cannot be
    // sent.
    const std::string name = entry.url.substr(slash + 1);
    if (name.empty())
        return false;
    std::int64_t nSize = -1;
    COleDateTime serverTime;
    // The server is asked only when the answer matters: overwriting is not allowed, or changes are
    // to be noticed. A failed lookup, an unknown size or an empty file raises no question.
    if ((!entry.bOverwrite || m_bCheckChanges) && LookUp(entry.url, entry.port, nSize, serverTime) && nSize > 0) {
        // Two different questions. Without leave to overwrite, any existing content is asked
        // about. With it, only a change since m_WriteTime is: OLE dates count days, so the
        // difference times 86400 is seconds, and half a second of slack absorbs rounding. A time
        // known on one side alone also counts as changed.
        if (!entry.bOverwrite) {
            const std::string modified = serverTime.Format("%B %d, %Y  %H:%M:%S");
            const std::string object = entry.url.substr(entry.url.find('/', entry.url.find("://") + 3));
            const std::string text = "The file " + object + "\r\n\t" + std::to_string(nSize) + " bytes" +
                                     "\r\n\tmodified: " + modified + "\r\n\r\nalready exists on " + m_Server +
                                     ".\r\n\r\n" + "Would you like to overwrite the existing file?\r\n\t";
            if (::AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        } else if (std::abs(serverTime.m_dt - m_WriteTime.m_dt) * 86400.0 >= 0.5 ||
                   serverTime.GetStatus() != m_WriteTime.GetStatus()) {
            // With the access check the server-error question below asks it.
            std::string question = "File on the Remote Site was changed by another user.\n";
            // The collision record is optional: without a name the sentence is left out, and
            // without a valid time just its "at" part.
            if (!m_Collision.GetComputerName().empty())
                question += "It was changed on " + m_Collision.GetComputerName() +
                            (m_Collision.GetTimeAsStr().empty() ? "" : " at " + m_Collision.GetTimeAsStr()) + ".\n";
            question += "Overwrite it?";
            if (!m_bAccessCheck && ::AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
    }
    if (m_bInUse) {
        _brtrace_("Access to the file is denied.\u00a0The file is probably in use\n");
        return false;
    }
    // Asked whenever the access check is on, whether or not a change was found above.
    if (m_bAccessCheck &&
        ::AfxMessageBox(ServerErrorQuestion(name).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Feeds the local file to libcurl. The offset is its only position, and a read of 0 bytes at
    // the end of the file tells libcurl that the upload is complete.
    struct CReader {
        std::unique_ptr<fsutil::IFile> pFile;
        std::uint64_t nOffset = 0;
        static std::size_t OnRead(char* pBuffer, std::size_t size, std::size_t count, void* pUser)
        {
            auto* pSelf = static_cast<CReader*>(pUser);
            std::size_t n = 0;
            // At most 1024 bytes at a time: a file of 2500 goes as 1024, 1024 and 452, given a
            // buffer at least that large. A read error aborts the upload, so that a shortened file
            // is not taken for a whole one.
            if (pSelf->pFile->ReadAt(pSelf->nOffset, pBuffer, std::min<std::size_t>(size * count, 1024), &n) != 0)
                return CURL_READFUNC_ABORT;
            pSelf->nOffset += n;
            return n;
        }
    };
    CReader local;
    // Opened before the connection is made, so a missing local file costs no network traffic.
    if (fsutil::GetFileSystem().Open(entry.localFile, fsutil::OpenMode::Read, &local.pFile) != 0) {
        _brtrace_("The local file of the upload does not exist\n");
        return false;
    }
    const std::string folderUrl = entry.url.substr(0, slash + 1);
    const std::string sentName = m_bRename ? GetUploadTempName(name) : name;
    CURL* e = static_cast<CURL*>(OpenHandle(folderUrl + sentName, entry.port));
    if (!e)
        return false;
    // Serves OnProgress with the abort flags; no bytes are written through it.
    CTransfer transfer;
    transfer.pAbort = &m_bAbort;
    curlcalls::easy_setopt(e, CURLOPT_UPLOAD, 1L);
    // libcurl creates folders of the path that the server lacks.
    curlcalls::easy_setopt(e, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    curlcalls::easy_setopt(e, CURLOPT_READFUNCTION, &CReader::OnRead);
    curlcalls::easy_setopt(e, CURLOPT_READDATA, &local);
    curlcalls::easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curlcalls::easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CTransfer::OnProgress);
    curlcalls::easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_slist* pAfter = nullptr;
    // The commands run after the transfer, so the real name is not touched while bytes are still
    // arriving. For "page.html" they are RNFR page.thtm and RNTO page.html.
    if (m_bRename) {
        pAfter = curlcalls::slist_append(pAfter, ("RNFR " + sentName).c_str());
        pAfter = curlcalls::slist_append(pAfter, ("RNTO " + name).c_str());
        curlcalls::easy_setopt(e, CURLOPT_POSTQUOTE, pAfter);
    }
    CURLcode code = curlcalls::easy_perform(e);
    curl_off_t nSent = 0;
    curlcalls::easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &nSent);
    curlcalls::easy_cleanup(e);
    // The list is only borrowed by the handle, so it must live until the transfer is over; freeing
    // a null list is harmless.
    curlcalls::slist_free_all(pAfter);
    local.pFile.reset();
    // CURLE_QUOTE_ERROR means that the server refused a command, not that sending the bytes
    // failed. An aborted transfer is not taken further.
    if (code == CURLE_QUOTE_ERROR && m_bRename && !transfer.Aborted()) {
        // The rename failed: the file there goes, and the rename is tried once more.
        CURL* pAgain = static_cast<CURL*>(OpenHandle(folderUrl, entry.port));
        curl_slist* pCommands = curlcalls::slist_append(nullptr, ("DELE " + name).c_str());
        pCommands = curlcalls::slist_append(pCommands, ("RNFR " + sentName).c_str());
        pCommands = curlcalls::slist_append(pCommands, ("RNTO " + name).c_str());
        curlcalls::easy_setopt(pAgain, CURLOPT_NOBODY, 1L);
        curlcalls::easy_setopt(pAgain, CURLOPT_QUOTE, pCommands);
        // The second outcome replaces the first, so the check below judges whichever came last.
        code = curlcalls::easy_perform(pAgain);
        curlcalls::easy_cleanup(pAgain);
        curlcalls::slist_free_all(pCommands);
    }
    if (code != CURLE_OK) {
        _brtrace_("FTP Query Failed: %s\n", curlcalls::easy_strerror(code));
        return false;
    }
    m_nTransferred += static_cast<std::uint64_t>(nSent);
    std::int64_t nNewSize = -1;
    COleDateTime newTime;
    // The server's own time for the new file becomes the base of the next change check; the local
    // clock may differ from it. If the lookup fails, the earlier time stays and the upload still
    // counts as done.
    if (LookUp(entry.url, entry.port, nNewSize, newTime))
        m_WriteTime = newTime;
    return true;
}

// --- Remote files --------------------------------------------------------------------------

CRemoteFile::CRemoteFile(const CRemoteFile& other)
    : m_Url(other.m_Url), m_UserID(other.m_UserID), m_Password(other.m_Password), m_nPort(other.m_nPort),
      m_Time(other.m_Time), m_nSize(other.m_nSize), m_LocalFileName(other.m_LocalFileName),
      m_bTransferred(other.m_bTransferred), m_DownloadTime(other.m_DownloadTime), m_bModified(other.m_bModified),
      m_dwFlags(other.m_dwFlags), m_Collision(other.m_Collision)
{
}

// A request belongs to one object and is not copied; the one held here is dropped. The old
// password is overwritten before the new one is assigned.
CRemoteFile& CRemoteFile::operator=(const CRemoteFile& other)
{
    if (this != &other) {
        ClearPassword();
        m_Url = other.m_Url;
        m_UserID = other.m_UserID;
        m_Password = other.m_Password;
        m_nPort = other.m_nPort;
        m_Time = other.m_Time;
        m_nSize = other.m_nSize;
        m_pRequest.reset();
        m_LocalFileName = other.m_LocalFileName;
        m_bTransferred = other.m_bTransferred;
        m_DownloadTime = other.m_DownloadTime;
        m_bModified = other.m_bModified;
        m_dwFlags = other.m_dwFlags;
        m_Collision = other.m_Collision;
    }
    return *this;
}

CRemoteFile::~CRemoteFile()
{
    ClearPassword();
}

// Takes less than an assignment: address, credentials, size, time, local name and the four flags
// listed. The transferred and modified marks, the download time and the collision record stay as
// they were.
void CRemoteFile::Copy(const CRemoteFile* pSource)
{
    corestore::RaiseUnless(pSource != nullptr, "NULL != pSource", kSource);
    for (unsigned long flag : {kSavePassword, kPassiveMode, kAnonymous, kAllowPasswordInClear})
        SetFlag(flag, pSource->IsFlag(flag));
    m_Url = pSource->m_Url;
    m_UserID = pSource->m_UserID;
    m_Password = pSource->m_Password;
    m_nPort = pSource->m_nPort;
    m_nSize = pSource->m_nSize;
    m_Time = pSource->m_Time;
    m_LocalFileName = pSource->m_LocalFileName;
    m_pRequest.reset();
}

void CRemoteFile::ClearPassword()
{
    // Overwritten before it is let go.
    std::fill(m_Password.begin(), m_Password.end(), '\0');
    m_Password.clear();
}

bool CRemoteFile::IsFlag(unsigned long flag) const
{
    // A flag constant carries the marker bits 0xb000000, so that a plain number passed by mistake
    // is caught. The marker is stripped before the test: 0xb000004 would test bit 0x4.
    if ((flag & 0xb000000) != 0xb000000) {
        corestore::Assert("!\"Invalid RemoteFile flag\"", kSource, __LINE__);
        return false;
    }
    return (m_dwFlags & flag & ~0xb000000UL) != 0;
}

void CRemoteFile::SetFlag(unsigned long flag, bool on)
{
    if ((flag & 0xb000000) != 0xb000000) {
        corestore::Assert("!\"Invalid RemoteFile flag\"", kSource, __LINE__);
        return;
    }
    // The marker bits are not stored, so m_dwFlags holds plain bits that IsFlag can test.
    const unsigned long bits = flag & ~0xb000000UL;
    m_dwFlags = on ? (m_dwFlags | bits) : (m_dwFlags & ~bits);
}

bool CRemoteFile::IsFtpSite() const
{
    return StartsWith(m_Url, "ftp://") || StartsWith(m_Url, "ftps://");
}

bool CRemoteFile::IsHttpSite() const
{
    return StartsWith(m_Url, "http://") || StartsWith(m_Url, "https://");
}

// Moves a user and password out of the URL into their own members, so that m_Url does not carry
// them. An unknown scheme gives false and changes nothing.
bool CRemoteFile::ParseUrl(const std::string& url)
{
    const std::size_t nScheme = SchemeLength(url);
    if (nScheme == 0)
        return false;
    std::string rest = url.substr(nScheme);
    // Credentials belong to the part before the first slash of the host.
    const std::string authority = rest.substr(0, rest.find('/'));
    const std::size_t colon = authority.find(':');
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos && colon != std::string::npos && colon < at) {
        SetFlag(kAnonymous, false);
        m_UserID = authority.substr(0, colon);
        ClearPassword();
        m_Password = authority.substr(colon + 1, at - colon - 1);
        rest.erase(0, at + 1);
    }
    m_Url = url.substr(0, nScheme) + rest;
    return true;
}

// False only when the user cancels. Anonymous access, an empty user or a password already held
// needs no dialog.
bool CRemoteFile::AskForMissingPassword()
{
    if (IsFlag(kAnonymous) || m_UserID.empty() || !m_Password.empty())
        return true;
    CAuthenticationDialog dialog;
    dialog.m_strLogin = m_UserID;
    dialog.m_nRemember = -1;
    if (dialog.DoModal() != IDOK) {
        std::fill(dialog.m_strPassword.begin(), dialog.m_strPassword.end(), '\0');
        return false;
    }
    m_UserID = dialog.m_strLogin;
    m_Password = dialog.m_strPassword;
    // The dialog's copy is overwritten once it has been taken over, as it is after a cancel.
    std::fill(dialog.m_strPassword.begin(), dialog.m_strPassword.end(), '\0');
    return true;
}

bool CRemoteFile::Upload(bool bAsynchronous, bool bCheckChanges, bool bOverwrite, bool bRename, bool bInUse,
                         bool bUnused)
{
    // Set before anything can fail and cleared only at the end, so every early return leaves the
    // error flag on.
    SetFlag(kTransferError, true);
    // A copy, because CreateRequest takes the name by reference and may write to it.
    std::string local = m_LocalFileName;
    if (local.empty())
        return false;
    if (!AskForMissingPassword())
        return false;
    m_pRequest =
        CRemoteFileRequest::CreateRequest(m_Url, m_UserID, m_Password, local, m_nPort, bOverwrite, false, true);
    if (!m_pRequest)
        return false;
    // The settings have to be in place before Upload. The write time is the one remembered from
    // the last transfer, against which the change check compares.
    m_pRequest->SetWriteTime(m_Time);
    m_pRequest->SetCheckChanges(bCheckChanges);
    m_pRequest->SetCollisionInfo(m_Collision);
    m_pRequest->SetAllowPasswordInClear(IsFlag(kAllowPasswordInClear));
    const bool bDone = m_pRequest->Upload(bAsynchronous, bRename, bInUse, bUnused);
    if (bDone) {
        // The new server time is kept, so that the next upload does not take this one for somebody
        // else's change.
        m_Time = m_pRequest->GetWriteTime();
        m_nUploaded = m_pRequest->GetTransferredBytes();
        m_bTransferred = true;
    }
    m_pRequest.reset();
    // The request has used the password by now. Unless it is to be saved it is wiped, after a
    // failure as well, and the next transfer asks again.
    if (!IsFlag(kSavePassword))
        ClearPassword();
    if (bDone)
        SetFlag(kTransferError, false);
    return bDone;
}

// An empty localFile receives the name of a new temporary file, which belongs to the caller after
// a success and is removed after a failure. A named file is replaced once the download is whole.
bool CRemoteFile::Download(std::string& localFile, bool bAsynchronous, bool bAccessCheck, bool bShowUrlError)
{
    if (!AskForMissingPassword())
        return false;
    m_pRequest = CRemoteFileRequest::CreateRequest(m_Url, m_UserID, m_Password, localFile, m_nPort, true, false,
                                                   bShowUrlError);
    if (!m_pRequest)
        return false;
    // Handed over so that m_Time survives unchanged when the server reports no time.
    m_pRequest->SetWriteTime(m_Time);
    m_pRequest->SetAccessCheck(bAccessCheck);
    m_pRequest->SetAllowPasswordInClear(IsFlag(kAllowPasswordInClear));
    const bool bDone = m_pRequest->Download(bAsynchronous);
    if (bDone) {
        m_Time = m_pRequest->GetWriteTime();
        m_bTransferred = true;
        // The local clock's moment of the download, as opposed to m_Time, which follows the file's
        // time on the server.
        m_DownloadTime = COleDateTime::GetCurrentTime();
    }
    m_nSize = m_pRequest->GetTransferredBytes();
    m_pRequest.reset();
    if (!IsFlag(kSavePassword))
        ClearPassword();
    return bDone;
}
