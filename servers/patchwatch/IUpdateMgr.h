// The update server's interfaces: whether a newer build is published on an
// update site, found by probing the installer names of the minor versions
// after the caller's, and a download of one file, each on a worker thread,
// made in process by CLSID or ProgID from the class table (platform/com).
// Only https addresses are served, the peer's certificate and host name
// checked; nothing downloaded is run or made executable.
#pragma once

#include "platform/com/com.h"

inline constexpr CLSID CLSID_UpdateMgr = {
    0x045F2AF0, 0x9AD2, 0x4861, {0xB6, 0x51, 0x32, 0x84, 0xF4, 0xD8, 0xB3, 0xA2}};
inline constexpr IID IID_IUpdateMgr = {
    0x4FDCAEC0, 0x705B, 0x4DB1, {0xB6, 0xB8, 0x86, 0xDA, 0x69, 0x30, 0x6B, 0x53}};
inline constexpr IID IID__IUpdateMgrEvents = {
    0x23C35410, 0x70DC, 0x4773, {0x9C, 0xF0, 0x4A, 0x53, 0x79, 0x3B, 0x72, 0x32}};

// Called on the worker thread, never after the work was stopped by
// Terminate: a sink must not wait for the thread that stops the work (it
// may send to it: Terminate handles sent messages while it waits). The
// texts are the sink's only for the call.
struct _IUpdateMgrEvents : IUnknown {
    // found: the address of the newest installer found; otherwise the error
    // text, empty when there was no error.
    virtual HRESULT CheckFinished(BOOL found, BSTR url) = 0;
    // ok: the destination path; otherwise the error text.
    virtual HRESULT DownloadFinished(BOOL ok, BSTR fileName) = 0;

protected:
    ~_IUpdateMgrEvents() = default;
};

// One piece of work at a time: a start while one runs answers S_FALSE and
// starts nothing. E_POINTER for a null text or out pointer.
struct IUpdateMgr : IUnknown {
    // Probes the installers of the minor versions after minor (0 to 110) of
    // major (0 to 99) in the folder of the address (ending in "/"), at most
    // up to 110 and up to 9 after the newest found; automatic is kept for
    // the caller (get_Auto). E_INVALIDARG for a version out of range.
    virtual HRESULT CheckForUpdate(BSTR folderUrl, long major, long minor, BOOL automatic) = 0;
    // 0 idle, 1 checking, 2 downloading.
    virtual HRESULT GetCurrentAction(long* action) = 0;
    // Of the running work, 0 to 100.
    virtual HRESULT GetPercentage(long* percentage) = 0;
    // Stops the running work and returns once it has ended; messages sent
    // to the calling thread are handled meanwhile.
    virtual HRESULT Terminate() = 0;
    // Downloads the file to the destination (mode 0600 for a new file, never
    // executable): whole, or nothing is left of it and a file there before
    // stays as it was.
    virtual HRESULT DownloadFile(BSTR url, BSTR destination) = 0;
    // The proxy (libcurl's form); empty: the environment's.
    virtual HRESULT get_Proxy(BSTR* proxy) = 0;
    virtual HRESULT put_Proxy(BSTR proxy) = 0;
    // True while a stop is asked for and the work has not ended.
    virtual HRESULT get_Terminating(VARIANT_BOOL* terminating) = 0;
    // The minor version the last check probed, or the newest it found.
    virtual HRESULT get_CurrentMinorVersion(long* minor) = 0;
    // The installer name of the major version and that minor version.
    virtual HRESULT get_CurrentFileName(BSTR* name) = 0;
    virtual HRESULT get_Auto(VARIANT_BOOL* automatic) = 0;
    // The connection point of the events.
    virtual HRESULT Advise(_IUpdateMgrEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IUpdateMgr() = default;
};
