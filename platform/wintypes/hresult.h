// HRESULT, the result codes the program's components and stand-ins return,
// and their texts as Windows' message lookup gives them. Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

using HRESULT = std::int32_t;
using SCODE = HRESULT;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr WORD HRESULT_CODE(HRESULT hr) { return static_cast<WORD>(static_cast<DWORD>(hr) & 0xFFFF); }
constexpr WORD HRESULT_FACILITY(HRESULT hr) { return static_cast<WORD>((static_cast<DWORD>(hr) >> 16) & 0x1FFF); }
constexpr HRESULT MAKE_HRESULT(DWORD severity, DWORD facility, DWORD code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr HRESULT _HR(DWORD value) { return static_cast<HRESULT>(value); }

constexpr DWORD FACILITY_WIN32 = 7;
// Facility of codes that carry a POSIX errno value (no Windows equivalent).
constexpr DWORD FACILITY_POSIX = 0x0FF;

constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    return static_cast<HRESULT>(code) <= 0 ? static_cast<HRESULT>(code)
                                           : MAKE_HRESULT(1, FACILITY_WIN32, code & 0xFFFF);
}

// The HRESULT for a POSIX errno value: the matching Windows code where there
// is one (ENOENT is ERROR_FILE_NOT_FOUND, ENOSPC ERROR_DISK_FULL, ...), else
// a code of FACILITY_POSIX whose text is strerror's.
HRESULT HRESULT_FROM_ERRNO(int error);

// Windows error codes (the ones the program uses).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_CONNECTION_UNAVAIL = 1201;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT NOERROR = 0;

constexpr HRESULT E_UNEXPECTED = _HR(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = _HR(0x80004001);
constexpr HRESULT E_NOINTERFACE = _HR(0x80004002);
constexpr HRESULT E_POINTER = _HR(0x80004003);
constexpr HRESULT E_ABORT = _HR(0x80004004);
constexpr HRESULT E_FAIL = _HR(0x80004005);
constexpr HRESULT E_PENDING = _HR(0x8000000A);
constexpr HRESULT E_ACCESSDENIED = _HR(0x80070005);
constexpr HRESULT E_HANDLE = _HR(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = _HR(0x8007000E);
constexpr HRESULT E_INVALIDARG = _HR(0x80070057);

constexpr HRESULT STG_E_INVALIDFUNCTION = _HR(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = _HR(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = _HR(0x80030003);
constexpr HRESULT STG_E_TOOMANYOPENFILES = _HR(0x80030004);
constexpr HRESULT STG_E_ACCESSDENIED = _HR(0x80030005);
constexpr HRESULT STG_E_INVALIDHANDLE = _HR(0x80030006);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = _HR(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = _HR(0x80030009);
constexpr HRESULT STG_E_NOMOREFILES = _HR(0x80030012);
constexpr HRESULT STG_E_DISKISWRITEPROTECTED = _HR(0x80030013);
constexpr HRESULT STG_E_SEEKERROR = _HR(0x80030019);
constexpr HRESULT STG_E_WRITEFAULT = _HR(0x8003001D);
constexpr HRESULT STG_E_READFAULT = _HR(0x8003001E);
constexpr HRESULT STG_E_SHAREVIOLATION = _HR(0x80030020);
constexpr HRESULT STG_E_LOCKVIOLATION = _HR(0x80030021);
constexpr HRESULT STG_E_FILEALREADYEXISTS = _HR(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = _HR(0x80030057);
constexpr HRESULT STG_E_MEDIUMFULL = _HR(0x80030070);
constexpr HRESULT STG_E_ABNORMALAPIEXIT = _HR(0x800300FA);
constexpr HRESULT STG_E_INVALIDHEADER = _HR(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = _HR(0x800300FC);
constexpr HRESULT STG_E_UNKNOWN = _HR(0x800300FD);
constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = _HR(0x800300FE);
constexpr HRESULT STG_E_INVALIDFLAG = _HR(0x800300FF);
constexpr HRESULT STG_E_INUSE = _HR(0x80030100);
constexpr HRESULT STG_E_NOTCURRENT = _HR(0x80030101);
constexpr HRESULT STG_E_REVERTED = _HR(0x80030102);
constexpr HRESULT STG_E_CANTSAVE = _HR(0x80030103);
constexpr HRESULT STG_E_OLDFORMAT = _HR(0x80030104);
constexpr HRESULT STG_E_OLDDLL = _HR(0x80030105);
constexpr HRESULT STG_E_SHAREREQUIRED = _HR(0x80030106);
constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = _HR(0x80030107);
constexpr HRESULT STG_E_EXTANTMARSHALLINGS = _HR(0x80030108);
constexpr HRESULT STG_E_DOCFILECORRUPT = _HR(0x80030109);
constexpr HRESULT STG_E_BADBASEADDRESS = _HR(0x80030110);
constexpr HRESULT STG_E_INCOMPLETE = _HR(0x80030201);
constexpr HRESULT STG_E_TERMINATED = _HR(0x80030202);
constexpr HRESULT STG_S_CONVERTED = _HR(0x00030200);

constexpr HRESULT OLE_E_NOTRUNNING = _HR(0x80040005);
constexpr HRESULT DV_E_FORMATETC = _HR(0x80040064);
constexpr HRESULT DV_E_TYMED = _HR(0x80040069);
constexpr HRESULT CLASS_E_NOAGGREGATION = _HR(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = _HR(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = _HR(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = _HR(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = _HR(0x800401F3);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = _HR(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = _HR(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = _HR(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = _HR(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = _HR(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = _HR(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = _HR(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = _HR(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = _HR(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = _HR(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = _HR(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = _HR(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = _HR(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = _HR(0x8002000F);
constexpr HRESULT DISP_E_BADCALLEE = _HR(0x80020010);
constexpr HRESULT DISP_E_NOTACOLLECTION = _HR(0x80020011);
constexpr HRESULT DISP_E_DIVBYZERO = _HR(0x80020012);

// The system's text for a code, as Windows' message lookup gives it in
// English (ending in CR LF). A plain Windows error code (below 0x10000) is
// looked up as its HRESULT. Inserts ("%1") are replaced by the given texts in
// order; with no inserts given they stay as they are. Codes of FACILITY_POSIX
// give strerror's text. Empty for a code the table does not know.
std::string GetSystemMessageText(HRESULT code);
std::string GetSystemMessageText(HRESULT code, const char* const* inserts, int insertCount);
