/*
 * Builds, throws and reports the program's exceptions. The RaiseError overloads turn an error
 * code, a COM error, a standard exception or another CQBXException into description and details,
 * trace them and end in Throw, so none of them returns. On the catching side GetErrorMessage joins
 * the parts into one text, which the ReportError overloads trace and pass to the process-wide
 * report owner or to the prompt.
 */
#include "foundation/QBXException.h"

#include "foundation/ApplicationThread.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"

#include <cstdio>

IReportOwner* CQBXException::m_pReportOwner = nullptr;

namespace {

std::string Format(const char* format, const std::string& a, int b)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", b);
    std::string out;
    // Knows %s and %d only and copies everything else. Inserted text is not scanned again, so a
    // percent sign in a file name stays as it is.
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += a;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            out += buffer;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

CQBXException::CQBXException() = default;

CQBXException::~CQBXException() = default;

void CQBXException::SetSource(const char* file, int line)
{
    if (file)
        m_csFile = file;
    // A negative line, like a null file, leaves the earlier value in place.
    if (line >= 0)
        m_nLine = line;
}

void CQBXException::Throw() const
{
    _brstacktrace_();
    // Throws a copy typed CQBXException, whatever class this object really has, so handlers see no
    // derived part.
    throw *this;
}

void CQBXException::RaiseError(const char* description, const char* details, const char* file, int line)
{
    CQBXException e;
    if (description)
        e.m_csDescription = description;
    if (details)
        e.m_csDetails = details;
    e.SetSource(file, line);
    _brtrace_("Throw exception: %s, %s, %s, %d\n", e.m_csDescription.c_str(), e.m_csDetails.c_str(),
              e.m_csFile.c_str(), e.m_nLine);
    e.Throw();
}

void CQBXException::RaiseError(HRESULT code, const char* description, const char* file, int line)
{
    _brtrace_("ERR 0x%X\n", static_cast<unsigned>(code));
    IErrorInfo* info = nullptr;
    if (::GetErrorInfo(0, &info) == S_OK && info) {
        // Put it back, so that it stays visible to other code.
        ::SetErrorInfo(0, info);
        _com_error error(code, info);   // takes our reference
        // The test also prevents endless recursion: the _com_error overload sends an error without
        // a description back here by its code. With no description the system's text for the code
        // is used below.
        if (!error.Description().empty())
            RaiseError(error, description, file, line);
    }
    std::string details = GetSystemMessageText(code);
    RaiseError(description, details.c_str(), file, line);
}

void CQBXException::RaiseError(const _com_error& error, const char* description, const char* file, int line)
{
    std::string text = error.Description();
    if (text.empty())
        RaiseError(error.Error(), description, file, line);
    CQBXException e;
    // The COM text joins the description on a new line and the details stay unset, so the final
    // message has no "Details:" heading for it.
    e.m_csDescription = std::string(description ? description : "") + "\r\n" + text;
    e.SetSource(file, line);
    _brtrace_("Throw com exception: %s, %s, %d\n", e.m_csDescription.c_str(), e.m_csFile.c_str(), e.m_nLine);
    e.Throw();
}

void CQBXException::RaiseError(const std::exception& error, const char* description, const char* file, int line)
{
    CQBXException e;
    e.m_csDescription = description ? description : "";
    const char* what = error.what();
    if (what && *what)
        e.m_csDescription += std::string("\r\n") + what;
    e.SetSource(file, line);
    _brtrace_("Throw std exception: %s, %s, %d\n", e.m_csDescription.c_str(), e.m_csFile.c_str(), e.m_nLine);
    e.Throw();
}

void CQBXException::RaiseError(const CQBXException& inner, const char* description, const char* file, int line)
{
    std::string details = inner.GetErrorMessage();
    RaiseError(description, details.c_str(), file, line);
}

void CQBXException::GetErrorMessage(std::string& out) const
{
    out = m_csDescription;
    if (!m_csDescription.empty() && !m_csDetails.empty())
        out += "\r\nDetails:\r\n";
    out += m_csDetails;
    // Tested before the source is added, so an exception that has only a file still says that an
    // error occurred.
    if (out.empty())
        out = "Error occured";
    if (!m_csFile.empty())
        out += Format(m_nLine >= 0 ? "\r\nSource:%s(%d)." : "\r\nSource:%s.", m_csFile, m_nLine);
}

std::string CQBXException::GetErrorMessage() const
{
    std::string text;
    GetErrorMessage(text);
    return text;
}

void CQBXException::PrependDescription(const char* text)
{
    if (!text)
        return;
    // The newest context comes first: "Read" and then "Load" prepended give "Load", a blank line,
    // "Read".
    if (m_csDescription.empty())
        m_csDescription = text;
    else
        m_csDescription = std::string(text) + "\r\n\r\n" + m_csDescription;
}

void CQBXException::ReportError(HWND) const
{
    std::string message = GetErrorMessage();
    _brtrace_("Error:\n%s\n", message.c_str());
    // Without an owner the trace above is the only report.
    if (IReportOwner* owner = m_pReportOwner; owner && !message.empty())
        owner->Report(message.c_str());
    _brtrace_("Exception handled\n");
}

void CQBXException::ReportError(HWND window, const char* heading, bool show) const
{
    const std::string head = heading ? heading : "";
    // The message goes in as an argument, not as the format, so percent signs in it are harmless.
    _brtrace_("%s", ("Error: " + head + "\r\n" + GetErrorMessage() + "\r\n").c_str());
    if (show) {
        // The dialog carries the heading and the details; the description and the source go to the
        // trace alone.
        std::string text = "Error: " + head + "\r\n" + m_csDetails + "\r\n";
        if (IsApplicationThread())
            ui::GetPrompt().ShowErrorDialog(text);
        else
            ui::GetPrompt().MessageBox(window, text, "Error", MB_OK);
    }
    _brtrace_("Exception handled\n");
}

void CQBXException::SetReportOwner(IReportOwner* owner)
{
    // Only the pointer is kept, so the owner must live until it is replaced or set to null.
    m_pReportOwner = owner;
}

IReportOwner* CQBXException::GetReportOwner()
{
    return m_pReportOwner;
}

bool CQBXException::HasReportOwner()
{
    return m_pReportOwner != nullptr;
}

std::string GetErrorMessage(DWORD code, const char* text)
{
    // The caller's text is the first of four inserts, the other three are empty strings; a null
    // text counts as empty.
    const char* inserts[4] = {text ? text : "", "", "", ""};
    return GetSystemMessageText(static_cast<HRESULT>(code), inserts, 4);
}

std::string GetStructuredExceptionText(DWORD code)
{
    switch (code) {
    case 0xC0000005: return "Error. Memory access violation";
    case 0xC000008C: return "Error. Array bounds exceeded";
    case 0xC000008D: return "Error. Operand in a floating-point operation is denormal";
    case 0xC000008E: return "Error. Floating dividing by zero";
    case 0xC000008F:
        return "Error. The result of a floating-point operation cannot be represented exactly as a decimal fraction";
    case 0xC0000090: return "Error. Float invalid operation";
    case 0xC0000091: return "Error. Floating owerflow";
    case 0xC0000092:
        return "Error. The stack overflowed or underflowed as the result of a floating-point operation";
    case 0xC0000093: return "Error. Floating underflow";
    case 0xC0000094: return "Error. Integer dividing by zero";
    case 0xC0000095: return "Error. Integer owerflow";
    default: {
        char buffer[64];
        // An unlisted code is shown in lower-case hexadecimal: 0xC0000096 ends the text with
        // 0xc0000096.
        std::snprintf(buffer, sizeof buffer, "Error. Unrecognized exception code 0x%x", code);
        return buffer;
    }
    }
}

void StructuredExceptionsTranslator(unsigned int code, EXCEPTION_POINTERS*)
{
    std::string text = GetStructuredExceptionText(code);
    // Leaves by throwing, with no source set. Code 0xC0000094 arrives as "Structured exception"
    // with the details "Error. Integer dividing by zero".
    CQBXException::RaiseError("Structured exception", text.c_str(), nullptr, -1);
}
