// CQBXException: the one exception type that crosses the libraries. It is
// raised only through the static RaiseError forms, which trace it, write
// the stack into the trace and throw it by value; handlers at the window or
// command level catch it by reference and call one of the ReportError
// forms. Any thread may raise and report.
#pragma once

#include "platform/logbook/exception_pointers.h"
#include "platform/wintypes/comerror.h"
#include "platform/wintypes/messages.h"

#include <exception>
#include <string>

// Implemented by the host: receives the finished text of a reported error.
class IReportOwner {
public:
    virtual ~IReportOwner() = default;
    virtual void Report(const char* message) = 0;
};

class CQBXException {
public:
    // Empty texts, line -1.
    CQBXException();
    CQBXException(const CQBXException& other) = default;
    CQBXException& operator=(const CQBXException& other) = default;
    virtual ~CQBXException();

    // Each builds an exception, traces it, traces the stack and throws it.
    // The file is kept only when given, the line only when it is 0 or more.
    // The description and details are kept when given (not null).
    [[noreturn]] static void RaiseError(const char* description, const char* details, const char* file, int line);
    // Details: the pending COM error object's description when it has one
    // (that object stays pending), else the system's text for the code.
    [[noreturn]] static void RaiseError(HRESULT code, const char* description, const char* file, int line);
    // Description: the text, CR LF, the COM error's description; with an
    // empty COM description the HRESULT form runs with the error's code.
    [[noreturn]] static void RaiseError(const _com_error& error, const char* description, const char* file, int line);
    // Description: the text, then CR LF and what() when what() is not empty.
    [[noreturn]] static void RaiseError(const std::exception& error, const char* description, const char* file,
                                        int line);
    // Details: the inner exception's whole message.
    [[noreturn]] static void RaiseError(const CQBXException& inner, const char* description, const char* file,
                                        int line);

    // The reported text: description, "\r\nDetails:\r\n" when both texts are
    // there, details; "Error occured" when that is empty; then the source
    // "\r\nSource:file(line)." (or "\r\nSource:file." without a line).
    void GetErrorMessage(std::string& out) const;
    std::string GetErrorMessage() const;

    // Adds context in front of the description: null changes nothing, an
    // empty description becomes the text, else text + "\r\n\r\n" + old.
    void PrependDescription(const char* text);

    // Traces the error and hands the message to the report owner; shows
    // nothing when no owner is set. The window is not used.
    void ReportError(HWND window) const;
    // Traces "Error: heading\r\nmessage\r\n"; with show set, shows
    // "Error: heading\r\ndetails\r\n" in the error dialog on the application
    // thread, in a message box (caption "Error", OK) on any other.
    void ReportError(HWND window, const char* heading, bool show) const;

    static void SetReportOwner(IReportOwner* owner);
    static IReportOwner* GetReportOwner();
    static bool HasReportOwner();

    const std::string& GetFile() const { return m_csFile; }
    int GetLine() const { return m_nLine; }
    const std::string& GetDescription() const { return m_csDescription; }
    const std::string& GetDetails() const { return m_csDetails; }

    std::string m_csFile;
    int m_nLine = -1;
    std::string m_csDescription;
    std::string m_csDetails;

    static IReportOwner* m_pReportOwner;

private:
    [[noreturn]] void Throw() const;
    void SetSource(const char* file, int line);
};

// Raises with the failed expression as the details, as almost every call
// site does.
#define QBX_VERIFY(expr)                                                       \
    do {                                                                       \
        if (!(expr))                                                           \
            CQBXException::RaiseError(nullptr, #expr, __FILE__, __LINE__);     \
    } while (false)

// Raises with a description.
#define QBX_RAISE(description) CQBXException::RaiseError((description), nullptr, __FILE__, __LINE__)

// The system's text for a Windows error code or HRESULT, with the text as
// insert %1 (inserts %2 to %4 empty); empty when the system has none.
std::string GetErrorMessage(DWORD code, const char* text);

// The text of a structured-exception code, as the translator gives it.
std::string GetStructuredExceptionText(DWORD code);
// Raises "Structured exception" with the code's text as details. Linux has
// no structured exceptions; the crash handler and tests use this.
[[noreturn]] void StructuredExceptionsTranslator(unsigned int code, EXCEPTION_POINTERS* pointers);
