/*
 * Turns errno values into HRESULTs and HRESULTs into English message text, both by searching
 * constant tables from the top. An errno with a Windows counterpart becomes that Windows error's
 * HRESULT, and its text then comes from the message table. Any other errno is packed under
 * FACILITY_POSIX, which the text lookup recognises and hands back to the C library. The two
 * directions therefore have to agree on that facility and on the errno sitting in the low 16 bits.
 */
#include "platform/wintypes/hresult.h"

#include <cerrno>
#include <cstring>

namespace {

// One row of the message table. The search stops at the first row with an equal code, so a second
// row for the same value would never be reached. Each text carries its own line ending, and may
// hold a placeholder such as %1 that is filled in only when the caller supplies inserts.
struct CodeText {
    HRESULT code;
    const char* text;
};

// Texts as the English Windows message table gives them.
const CodeText kTexts[] = {
    {S_OK, "The operation completed successfully.\r\n"},
    {HRESULT_FROM_WIN32(1), "Incorrect function.\r\n"},
    {E_UNEXPECTED, "Catastrophic failure\r\n"},
    {E_NOTIMPL, "Not implemented\r\n"},
    {E_NOINTERFACE, "No such interface supported\r\n"},
    {E_POINTER, "Invalid pointer\r\n"},
    {E_ABORT, "Operation aborted\r\n"},
    {E_FAIL, "Unspecified error\r\n"},
    {E_PENDING, "The data necessary to complete this operation is not yet available.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), "The system cannot open the file.\r\n"},
    {E_ACCESSDENIED, "Access is denied.\r\n"},
    {E_HANDLE, "The handle is invalid.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY),
     "Not enough memory resources are available to process this command.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_INVALID_DATA), "The data is invalid.\r\n"},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT), "The media is write protected.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION),
     "The process cannot access the file because it is being used by another process.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION),
     "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), "Reached the end of the file.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL), "The disk is full.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), "The request is not supported.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_FILE_EXISTS), "The file exists.\r\n"},
    {E_INVALIDARG, "The parameter is incorrect.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_BROKEN_PIPE), "The pipe has been ended.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_DISK_FULL), "There is not enough space on the disk.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
     "The data area passed to a system call is too small.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
     "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY), "The directory is not empty.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), "Cannot create a file when that file already exists.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), "The filename or extension is too long.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), "No more data is available.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_DIRECTORY), "The directory name is invalid.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_CANCELLED), "The operation was canceled by the user.\r\n"},
    {HRESULT_FROM_WIN32(ERROR_TIMEOUT), "This operation returned because the timeout period expired.\r\n"},

    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation.\r\n"},
    {STG_E_FILENOTFOUND, "%1 could not be found.\r\n"},
    {STG_E_PATHNOTFOUND, "The path %1 could not be found.\r\n"},
    {STG_E_TOOMANYOPENFILES, "There are insufficient resources to open another file.\r\n"},
    {STG_E_ACCESSDENIED, "Access Denied.\r\n"},
    {STG_E_INVALIDHANDLE, "Attempted an operation on an invalid object.\r\n"},
    {STG_E_INSUFFICIENTMEMORY, "There is insufficient memory available to complete operation.\r\n"},
    {STG_E_INVALIDPOINTER, "Invalid pointer error.\r\n"},
    {STG_E_NOMOREFILES, "There are no more entries to return.\r\n"},
    {STG_E_DISKISWRITEPROTECTED, "Disk is write-protected.\r\n"},
    {STG_E_SEEKERROR, "An error occurred during a seek operation.\r\n"},
    {STG_E_WRITEFAULT, "A disk error occurred during a write operation.\r\n"},
    {STG_E_READFAULT, "A disk error occurred during a read operation.\r\n"},
    {STG_E_SHAREVIOLATION, "A share violation has occurred.\r\n"},
    {STG_E_LOCKVIOLATION, "A lock violation has occurred.\r\n"},
    {STG_E_FILEALREADYEXISTS, "%1 already exists.\r\n"},
    {STG_E_INVALIDPARAMETER, "Invalid parameter error.\r\n"},
    {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation.\r\n"},
    {STG_E_ABNORMALAPIEXIT, "An API call exited abnormally.\r\n"},
    {STG_E_INVALIDHEADER, "The file %1 is not a valid compound file.\r\n"},
    {STG_E_INVALIDNAME, "The name %1 is not valid.\r\n"},
    {STG_E_UNKNOWN, "An unexpected error occurred.\r\n"},
    {STG_E_UNIMPLEMENTEDFUNCTION, "That function is not implemented.\r\n"},
    {STG_E_INVALIDFLAG, "Invalid flag error.\r\n"},
    {STG_E_INUSE, "Attempted to use an object that is busy.\r\n"},
    {STG_E_NOTCURRENT, "The storage has been changed since the last commit.\r\n"},
    {STG_E_REVERTED, "Attempted to use an object that has ceased to exist.\r\n"},
    {STG_E_CANTSAVE, "Can't save.\r\n"},
    {STG_E_OLDFORMAT, "The compound file %1 was produced with an incompatible version of storage.\r\n"},
    {STG_E_OLDDLL, "The compound file %1 was produced with a newer version of storage.\r\n"},
    {STG_E_SHAREREQUIRED, "Share.exe or equivalent is required for operation.\r\n"},
    {STG_E_NOTFILEBASEDSTORAGE, "Illegal operation called on non-file based storage.\r\n"},
    {STG_E_EXTANTMARSHALLINGS, "Illegal operation called on object with extant marshallings.\r\n"},
    {STG_E_DOCFILECORRUPT, "The docfile has been corrupted.\r\n"},
    {STG_E_BADBASEADDRESS, "OLE32.DLL has been loaded at the wrong address.\r\n"},
    {STG_E_INCOMPLETE, "The file download was aborted abnormally.  The file is incomplete.\r\n"},
    {STG_E_TERMINATED, "The file download has been terminated.\r\n"},
    {STG_S_CONVERTED, "The underlying file was converted to compound file format.\r\n"},

    {OLE_E_ADVISENOTSUPPORTED, "This implementation doesn't take advises\r\n"},
    {OLE_E_NOCONNECTION, "There is no connection for this connection ID\r\n"},
    {OLE_E_NOTRUNNING, "Object is not running\r\n"},
    {OLEOBJ_S_INVALIDVERB, "Invalid verb for OLE object\r\n"},
    {DV_E_FORMATETC, "Invalid FORMATETC structure\r\n"},
    {DV_E_TYMED, "Invalid tymed\r\n"},
    {DV_E_DVASPECT, "Invalid aspects\r\n"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)\r\n"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class\r\n"},
    {REGDB_E_CLASSNOTREG, "Class not registered\r\n"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called.\r\n"},
    {CO_E_CLASSSTRING, "Invalid class string\r\n"},

    {DISP_E_UNKNOWNINTERFACE, "Unknown interface.\r\n"},
    {DISP_E_MEMBERNOTFOUND, "Member not found.\r\n"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found.\r\n"},
    {DISP_E_TYPEMISMATCH, "Type mismatch.\r\n"},
    {DISP_E_UNKNOWNNAME, "Unknown name.\r\n"},
    {DISP_E_NONAMEDARGS, "No named arguments.\r\n"},
    {DISP_E_BADVARTYPE, "Bad variable type.\r\n"},
    {DISP_E_EXCEPTION, "Exception occurred.\r\n"},
    {DISP_E_OVERFLOW, "Out of present range.\r\n"},
    {DISP_E_BADINDEX, "Invalid index.\r\n"},
    {DISP_E_UNKNOWNLCID, "Unknown language.\r\n"},
    {DISP_E_ARRAYISLOCKED, "Memory is locked.\r\n"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters.\r\n"},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional.\r\n"},
    {DISP_E_BADCALLEE, "Invalid callee.\r\n"},
    {DISP_E_NOTACOLLECTION, "Does not support a collection.\r\n"},
    {DISP_E_DIVBYZERO, "Division by zero.\r\n"},
};

// One row of the errno mapping. The win32 member is the plain Windows error number;
// HRESULT_FROM_ERRNO wraps it on the way out, so a ready-made HRESULT does not belong here.
struct ErrnoCode {
    int error;
    DWORD win32;
};

// Several errno values may share one Windows error: ENOSPC and EDQUOT both give ERROR_DISK_FULL,
// EACCES and EPERM both give ERROR_ACCESS_DENIED. The errno can therefore not be recovered from a
// mapped result. A new row should name an error that also has a row in kTexts, or its message
// comes out empty where strerror_r would have supplied one.
const ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},     {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},      {EPERM, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},      {ENOMEM, ERROR_OUTOFMEMORY},
    {EROFS, ERROR_WRITE_PROTECT},       {EBUSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},     {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},          {EEXIST, ERROR_ALREADY_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},  {EPIPE, ERROR_BROKEN_PIPE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EISDIR, ERROR_DIRECTORY},          {ETIMEDOUT, ERROR_TIMEOUT},
    {ECANCELED, ERROR_CANCELLED},       {ENOTSUP, ERROR_NOT_SUPPORTED},
};

// Copies the text, replacing %1 to %9 by the insert of that number, counted from 1. With the
// single insert "a.doc", "The name %1 is not valid." becomes "The name a.doc is not valid."
// Inserted text goes straight to the output and is not scanned again, so a %2 inside a file name
// stays as it is.
std::string ApplyInserts(const char* text, const char* const* inserts, int count)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Reading p[1] is within bounds even on the last character, where it is the terminating
        // zero and fails the digit test. Just one digit is taken: %12 is insert 1 followed by the
        // character 2.
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && inserts) {
            int index = p[1] - '1';
            // A placeholder beyond the count falls through and is copied literally, the percent
            // sign now and the digit on the next pass.
            if (index < count) {
                // A null entry counts as empty text, since appending a null pointer to a
                // std::string is undefined.
                out += inserts[index] ? inserts[index] : "";
                // Steps over the percent sign; the loop's own increment then steps over the digit.
                ++p;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

}  // namespace

// Meant for the errno of a call that has failed: 0 has no row in the table and would come out as a
// failure code as well. ENOENT, for example, maps to ERROR_FILE_NOT_FOUND and returns 0x80070002.
HRESULT HRESULT_FROM_ERRNO(int error)
{
    for (const ErrnoCode& entry : kErrnoCodes) {
        if (entry.error == error)
            return HRESULT_FROM_WIN32(entry.win32);
    }
    // Severity 1 makes the result a failure, and the low 16 bits keep the errno so that
    // GetSystemMessageText can pass it to strerror_r.
    return MAKE_HRESULT(1, FACILITY_POSIX, static_cast<DWORD>(error) & 0xFFFF);
}

// Without inserts the placeholders stay in the text, so STG_E_FILENOTFOUND gives a message that
// still begins with %1.
std::string GetSystemMessageText(HRESULT code)
{
    return GetSystemMessageText(code, nullptr, 0);
}

// Accepts an HRESULT or a plain Windows error number: 2 is looked up as 0x80070002. S_OK is 0 and
// lies outside that range, so it keeps its own row, while S_FALSE is 1 and reads as Windows error
// 1. The inserts array must hold at least insertCount pointers; null inserts leave the text
// unchanged.
std::string GetSystemMessageText(HRESULT code, const char* const* inserts, int insertCount)
{
    // A plain Windows error code is looked up as its HRESULT.
    if (code > 0 && code < 0x10000)
        code = HRESULT_FROM_WIN32(static_cast<DWORD>(code));
    // Codes packed by HRESULT_FROM_ERRNO have no rows in kTexts, so they are answered here, before
    // the search.
    if (FAILED(code) && HRESULT_FACILITY(code) == FACILITY_POSIX) {
        char buffer[256];
        // This is the GNU form of strerror_r, which returns the text and may leave the buffer
        // untouched. Use the returned pointer, not the buffer.
        const char* text = ::strerror_r(HRESULT_CODE(code), buffer, sizeof buffer);
        // The line ending is added to match the table's texts, so callers can treat both sources
        // alike.
        return std::string(text) + "\r\n";
    }
    for (const CodeText& entry : kTexts) {
        if (entry.code == code)
            return inserts ? ApplyInserts(entry.text, inserts, insertCount) : entry.text;
    }
    // An unknown code gives the empty string, which lets the caller tell that there is no message
    // and choose its own wording.
    return {};
}
