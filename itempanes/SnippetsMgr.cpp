/*
 * Wraps a COM object so that callers work with UTF-8 strings, bool and exceptions in place of
 * BSTR, BOOL and HRESULT. The constructor obtains the interface, and the forwarding methods pass
 * through Check before they use it and through Succeed after. Without an interface the getters
 * return their starting values: false, zero, a null window or an empty string.
 */
#include "itempanes/SnippetsMgr.h"

#include "platform/logbook/logbook.h"

namespace {

// Only failure codes throw; a success code other than S_OK, such as S_FALSE, passes unnoticed.
void Succeed(HRESULT hr)
{
    if (FAILED(hr))
        throw _com_error(hr);
}

// Owns a BSTR for the length of a call. The destructor frees it also when Succeed throws; copying
// is barred because two owners would free the same string twice.
struct CBstr {
    explicit CBstr(const std::string& text) : p(SysAllocStringUtf8(text)) {}
    ~CBstr() { SysFreeString(p); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    BSTR p;
};

// Takes ownership of the string and frees it; null gives an empty text.
std::string TakeBstr(BSTR text)
{
    std::string out = text ? BstrToUtf8(text) : std::string();
    SysFreeString(text);
    return out;
}

}  // namespace

CSnipperMgr::CSnipperMgr()
{
    CComPtr<IUnknown> unknown;
    Succeed(CoCreateInstance(CLSID_SnippetsMgr, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    // The object is put into its running state before it is asked for the working interface.
    Succeed(OleRun(unknown));
    ISnippetsMgr* manager = nullptr;
    HRESULT hr = unknown->QueryInterface(IID_ISnippetsMgr, reinterpret_cast<void**>(&manager));
    // This one failure is not thrown: the object is constructed with a null pointer, which
    // HasInterface reports. Other failures throw.
    if (hr == E_NOINTERFACE)
        return;
    Succeed(hr);
    // QueryInterface already added the reference, so Attach takes it over; an assignment would add
    // a second one and leak the object.
    m_SnippetsMgrPtr.Attach(manager);
}

CSnipperMgr::~CSnipperMgr() = default;

bool CSnipperMgr::Check() const
{
    QBX_ASSERT(nullptr != m_SnippetsMgrPtr);
    return m_SnippetsMgrPtr != nullptr;
}

bool CSnipperMgr::IsOn()
{
    BOOL on = FALSE;
    if (Check())
        Succeed(m_SnippetsMgrPtr->IsOn(&on));
    return on != FALSE;
}

void CSnipperMgr::GoUp(long count)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->GoUp(count));
}

void CSnipperMgr::GoDown(long count)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->GoDown(count));
}

void CSnipperMgr::ClearPhrases()
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->ClearPhrases());
}

void CSnipperMgr::Start(HWND parent)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->Start(parent));
}

void CSnipperMgr::Stop(bool returnCurrentPhrase)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->Stop(returnCurrentPhrase ? TRUE : FALSE));
}

void CSnipperMgr::SetFilter(const std::string& filter)
{
    if (Check()) {
        CBstr text(filter);
        Succeed(m_SnippetsMgrPtr->put_Filter(text.p));
    }
}

void CSnipperMgr::SetWindowTop(long top)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->put_WindowTop(top));
}

void CSnipperMgr::SetWindowLeft(long left)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->put_WindowLeft(left));
}

void CSnipperMgr::SetLineHeight(unsigned long height)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->put_LineHeight(height));
}

HWND CSnipperMgr::GetHwnd()
{
    HWND window = nullptr;
    if (Check())
        Succeed(m_SnippetsMgrPtr->GetHwnd(&window));
    return window;
}

void CSnipperMgr::InitFromText(const std::string& text, const std::string& start)
{
    if (Check()) {
        CBstr phrases(text);
        CBstr prefix(start);
        Succeed(m_SnippetsMgrPtr->InitFromText(phrases.p, prefix.p));
    }
}

unsigned long CSnipperMgr::GetFilteredPhrasesCount()
{
    unsigned long count = 0;
    if (Check())
        Succeed(m_SnippetsMgrPtr->GetFilteredPhrasesCount(&count));
    return count;
}

std::string CSnipperMgr::GetFirstPhrase()
{
    BSTR phrase = nullptr;
    if (Check())
        Succeed(m_SnippetsMgrPtr->GetFirstPhrase(&phrase));
    return TakeBstr(phrase);
}

// Returns the cookie that Unadvise needs to end this connection, or 0 without an interface.
DWORD CSnipperMgr::Advise(_ISnippetsMgrEvents* sink)
{
    DWORD cookie = 0;
    if (Check())
        Succeed(m_SnippetsMgrPtr->Advise(sink, &cookie));
    return cookie;
}

void CSnipperMgr::Unadvise(DWORD cookie)
{
    if (Check())
        Succeed(m_SnippetsMgrPtr->Unadvise(cookie));
}
