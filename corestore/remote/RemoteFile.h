// CRemoteFile: a file that the user reads from an FTP or HTTP server (also
// over TLS: https://, ftps://, and ftp:// upgraded by AUTH TLS when the
// server offers it) instead of the local disk, with its credentials, port,
// local copy and the server's time stamp as last seen. CRemoteFileRequest
// runs one transfer synchronously on the calling thread through libcurl.
// Certificates are always verified; credentials go to the server only, never
// into a URL that is shown or logged. One thread uses a file and its request.
#pragma once

#include "corestore/remote/NetCollisionInfo.h"
#include "platform/wintypes/timetypes.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CRemoteFileRequest {
public:
    enum Service { kNone = 0, kFtp = 1, kHttp = 3 };

    // A request for the URL (its scheme and host checked) into the local
    // file; an empty local name becomes a new, unique file of the private
    // temporary folder named after the URL's last part. Null, with the
    // message "Please specify a valid URL" when asked, for another URL.
    static std::unique_ptr<CRemoteFileRequest> CreateRequest(const std::string& url, const std::string& user,
                                                             const std::string& password, std::string& localFile,
                                                             unsigned short port, bool bOverwrite, bool bResume,
                                                             bool bShowUrlError);
    ~CRemoteFileRequest();

    // Runs the download; asynchronous use is refused ("false" raised). A
    // failed download leaves no local file it made.
    bool Download(bool bAsynchronous);
    // Sends the local file to an FTP server: with bRename under a temporary
    // name first, then renamed; bInUse refuses at once. Asks before it
    // overwrites a file there (without overwrite), or one that changed since
    // the write time (with overwrite and check changes).
    bool Upload(bool bAsynchronous, bool bRename, bool bInUse, bool bUnused);
    void SetCheckChanges(bool b) { m_bCheckChanges = b; }
    // The lock record beside a file on an FTP server (its name with the
    // extension ".log") names who has the file open: 1 (free) without a
    // record or with one older than 30 minutes before now, 0 (in use, who
    // set from the record's first line; "someone else" without one), -1 when
    // the record cannot be read.
    int CheckAccessLog(const std::string& fileUrl, std::time_t now, std::string& who);
    // The record's first line, without its line end and the bytes no name
    // holds (control characters); empty for none.
    static std::string ReadAccessLogRecord(const std::string& bytes);
    // The lock record's URL of a file's URL.
    static std::string GetAccessLogUrl(const std::string& fileUrl);
    // The name an upload with rename writes first: notes.wd3 as notes.twd.
    static std::string GetUploadTempName(const std::string& name);

    int GetService() const { return m_nService; }
    const std::string& GetServer() const { return m_Server; }
    const std::string& GetFolder() const { return m_Folder; }
    std::uint64_t GetTransferredBytes() const { return m_nTransferred; }
    COleDateTime GetWriteTime() const { return m_WriteTime; }
    void SetWriteTime(const COleDateTime& t) { m_WriteTime = t; }
    // An FTP download then transfers only a file no lock record marks in
    // use; an upload asks first whether to risk overwriting another user's
    // changes.
    void SetAccessCheck(bool b) { m_bAccessCheck = b; }
    // Whether a password may go to an ftp:// server that offers no TLS, in
    // clear; off, such a log-in is refused before the password is sent.
    void SetAllowPasswordInClear(bool b) { m_bAllowPasswordInClear = b; }
    // Who else changed the file and when, shown when the user is asked
    // whether to overwrite another user's changes.
    void SetCollisionInfo(const CNetCollisionInfo& info) { m_Collision = info; }
    void Abort() { m_bAbort = true; }

    // Stops every transfer of the process between blocks while set.
    static std::atomic<bool> bGlobalAbortFileTransfer;
    // Called after every block with the bytes so far (a progress display).
    static std::function<void(std::uint64_t)>& ProgressObserver();
    // The certificate authorities trusted instead of the system's (a file of
    // PEM certificates; empty: the system's). For a private server's CA.
    static void SetTrustedAuthorities(const std::string& pemFile);
    // The local name for a URL: its last part made a valid file name, unique
    // in the private temporary folder.
    static std::string GetTempFileName(const std::string& url);

private:
    struct Request {
        std::string url;
        std::string localFile;
        bool bOverwrite = false;
        bool bResume = false;
        unsigned short port = 0;
        bool bCreated = false;   // the local file was made by this request
    };

    CRemoteFileRequest() = default;
    bool Run();
    bool GetFile(Request& entry);
    // The access check of a download: true when the lock record says the
    // file is free; else the user is told it is in use or unknown.
    bool IsFreeToEdit(const std::string& url);
    bool UploadFile(const Request& entry);
    // The server's size and last-write time of the URL; false when it has none.
    bool LookUp(const std::string& url, unsigned short port, std::int64_t& size, COleDateTime& time);
    // A handle with the URL, the protocols, TLS checks and credentials set.
    void* OpenHandle(const std::string& url, unsigned short port);

    int m_nService = kNone;
    std::string m_Server;
    std::string m_Folder;
    std::string m_User;
    std::string m_Password;
    bool m_bDownloading = true;
    bool m_bAccessCheck = false;
    bool m_bCheckChanges = false;
    bool m_bRename = false;
    bool m_bInUse = false;
    std::uint64_t m_nTransferred = 0;
    std::vector<Request> m_Entries;
    COleDateTime m_WriteTime;
    bool m_bAbort = false;
    bool m_bAllowPasswordInClear = false;
    CNetCollisionInfo m_Collision;
};

class CRemoteFile {
public:
    enum : unsigned long {
        kTransferError = 0xb000001,
        kSavePassword = 0xb000002,
        kPassiveMode = 0xb000004,
        kAnonymous = 0xb000008,
        // The password may go to this ftp:// server in clear, when it offers
        // no TLS; off, the log-in is refused.
        kAllowPasswordInClear = 0xb000010,
    };

    CRemoteFile() = default;
    CRemoteFile(const CRemoteFile& other);
    CRemoteFile& operator=(const CRemoteFile& other);
    virtual ~CRemoteFile();
    virtual void Copy(const CRemoteFile* pSource);

    const std::string& GetUrl() const { return m_Url; }
    void SetUrl(const std::string& url) { m_Url = url; }
    void ClearUrl() { m_Url.clear(); }
    const std::string& GetUserID() const { return m_UserID; }
    void SetUserID(const std::string& user) { m_UserID = user; }
    void ClearUserID() { m_UserID.clear(); }
    const std::string& GetPassword() const { return m_Password; }
    void SetPassword(const std::string& password) { m_Password = password; }
    void ClearPassword();
    unsigned short GetPort() const { return m_nPort; }
    void SetPort(unsigned short port) { m_nPort = port; }
    COleDateTime GetTime() const { return m_Time; }
    void SetTime(const COleDateTime& t) { m_Time = t; }
    std::uint64_t GetSize() const { return m_nSize; }
    const std::string& GetLocalFileName() const { return m_LocalFileName; }
    void SetLocalFileName(const std::string& name) { m_LocalFileName = name; }
    COleDateTime GetDownloadTime() const { return m_DownloadTime; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool b) { m_bModified = b; }
    bool IsFlag(unsigned long flag) const;
    void SetFlag(unsigned long flag, bool on);

    // The URL's scheme: ftp:// or ftps://; http:// or https://.
    bool IsFtpSite() const;
    bool IsHttpSite() const;
    // Takes the URL: a user and password before an '@' go to the user ID and
    // password (anonymous cleared) and out of the stored URL. False for
    // another scheme.
    bool ParseUrl(const std::string& url);
    // The record of another computer's change to this file, for the
    // question before an upload overwrites it.
    void SetCollisionInfo(const CNetCollisionInfo& info) { m_Collision = info; }
    const CNetCollisionInfo& GetCollisionInfo() const { return m_Collision; }
    // Fetches the file into localFile (a new private file when empty; the
    // name used is put back). Empties the password unless it is to be kept.
    // A user named without a password is asked for it (the prompt seam)
    // once, before the transfer.
    bool Download(std::string& localFile, bool bAsynchronous, bool bAccessCheck, bool bShowUrlError);
    // Sends the local file (SetLocalFileName) to the URL on an FTP server.
    // Empties the password unless it is to be kept; asks for a missing one
    // as Download does.
    bool Upload(bool bAsynchronous, bool bCheckChanges, bool bOverwrite, bool bRename, bool bInUse, bool bUnused);
    std::uint64_t GetUploadedBytes() const { return m_nUploaded; }

private:
    // False when the user was asked for the password and cancelled.
    bool AskForMissingPassword();

    std::string m_Url;
    std::string m_UserID;
    std::string m_Password;

protected:
    // Reached by the converter of older files, which fills them from an old
    // description.
    unsigned short m_nPort = 0;
    COleDateTime m_Time {0.0};
    std::uint64_t m_nSize = 0;

private:
    std::unique_ptr<CRemoteFileRequest> m_pRequest;
    std::string m_LocalFileName;
    std::uint64_t m_nUploaded = 0;
    bool m_bTransferred = true;
    COleDateTime m_DownloadTime;
    bool m_bModified = false;
    unsigned long m_dwFlags = 0xb000000;
    CNetCollisionInfo m_Collision;
};
