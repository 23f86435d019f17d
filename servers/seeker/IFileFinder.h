// The file finder's interfaces: a search of every fixed disk for the files of
// one extension on a worker thread, made in process by CLSID or ProgID from
// the class table (platform/com). Its events reach the sinks a caller
// advises, on the worker thread.
#pragma once

#include "platform/com/com.h"

inline constexpr CLSID CLSID_FileFinder = {
    0x6D52BD58, 0xC101, 0x4307, {0x81, 0xB6, 0x32, 0x2A, 0x27, 0x14, 0x43, 0x21}};
inline constexpr IID IID_IFileFinder = {
    0xEE4CA326, 0xA4E7, 0x4992, {0xB4, 0x08, 0x0C, 0x43, 0x69, 0xDE, 0x50, 0xA5}};
inline constexpr IID IID__IFileFinderEvents = {
    0x8B41B111, 0xA2FA, 0x4DAC, {0x84, 0xDD, 0x2F, 0x42, 0x87, 0x46, 0x17, 0xBF}};

// Called on the search's worker thread: a sink must not wait for the thread
// that stops the search.
struct _IFileFinderEvents : IUnknown {
    // The full path of a regular file with the wanted extension; the text is
    // the caller's only for the call.
    virtual HRESULT FileFound(BSTR fileName) = 0;
    // The search has ended, also after a stop.
    virtual HRESULT SearchFinished() = 0;

protected:
    ~_IFileFinderEvents() = default;
};

struct IFileFinder : IUnknown {
    // Starts a search for the files whose name ends in "." and the extension
    // (without regard to case; an empty one finds names without a dot or
    // ending in one) unless one runs; S_FALSE when a search runs after the
    // call, the new one or the one before, else S_OK.
    virtual HRESULT FindByExtension(BSTR extension) = 0;
    // Stops a running search and returns once it has ended (SearchFinished
    // fired); messages sent to the calling thread are handled meanwhile.
    virtual HRESULT TerminateSearch() = 0;
    // The folder being searched, ending in "/"; a null text when none runs.
    virtual HRESULT GetCurrentDir(BSTR* folder) = 0;
    virtual HRESULT IsSearching(BOOL* searching) = 0;
    // The connection point of the events.
    virtual HRESULT Advise(_IFileFinderEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IFileFinder() = default;
};
