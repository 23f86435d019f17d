/*
 * Puts the quick-text pop-up behind a reference-counted COM object and registers its class. The
 * calls that work on the pop-up run inside Guarded and act on the one CSnippetsDlg that holds
 * phrases, filter and window. InitFromText or AddPhrase supply the phrases, Start opens the list,
 * and Stop or a choice in the window ends it; filter and placement can be set before or during
 * that. When the dialog reports its end, FireClosed passes the phrase on to the advised sinks.
 */
#include "servers/snippets/SnippetsMgr.h"

#include "platform/com/connpoint.h"
#include "servers/snippets/ISnippetsMgr.h"
#include "servers/snippets/SnippetsDlg_p.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

namespace snippets {
namespace {


// Every method runs in this: an error of any kind becomes the thread's
// error information with the server's text and DISP_E_EXCEPTION.
template <typename F>
HRESULT Guarded(F body)
{
    std::string message;
    // CSNException has to be caught before std::exception, its base: what() gives the description
    // alone, while GetMessage adds details and source.
    try {
        return body();
    } catch (const CSNException& error) {
        message = error.GetMessage();
    } catch (const _com_error& error) {
        message = CSNException(error.Description().empty() ? error.ErrorMessage() : error.Description()).GetMessage();
    } catch (const std::exception& error) {
        message = CSNException(error.what()).GetMessage();
    }
    IErrorInfo* info = CreateErrorInfoObject(message, "SnippetsMgr");
    // The thread's error slot takes a reference of its own, so the one from the creation is
    // released here. A null info clears the slot.
    SetErrorInfo(0, info);
    if (info)
        info->Release();
    return DISP_E_EXCEPTION;
}

// T is deduced from both arguments, so a caller whose value has another type than the out pointer
// names it, as Answer<BOOL> does for a bool.
template <typename T>
HRESULT Answer(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT AnswerText(BSTR* out, const std::string& text)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringUtf8(text);
    return S_OK;
}

class CSnippetsMgr final : public ISnippetsMgr, public ISupportErrorInfo {
public:
    CSnippetsMgr() : m_dlg([this](const std::optional<std::string>& phrase) { FireClosed(phrase); }) {}
    // The pop-up goes before the state it shows.
    ~CSnippetsMgr() { m_dlg.Destroy(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown is always answered through the ISnippetsMgr base: COM compares objects by that
        // pointer, and the two bases have different addresses.
        if (iid == IID_IUnknown || iid == IID_ISnippetsMgr)
            *object = static_cast<ISnippetsMgr*>(this);
        else if (iid == IID_ISupportErrorInfo)
            *object = static_cast<ISupportErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IID_ISnippetsMgr ? S_OK : S_FALSE; }

    HRESULT IsOn(BOOL* on) override { return Guarded([&] { return Answer<BOOL>(on, m_dlg.IsOpen()); }); }
    HRESULT GoUp(long count) override
    {
        // Widened before the sign is turned, so that a count of -2147483648 becomes 2147483648 and
        // does not overflow a 32-bit long.
        return Guarded([&] { return Move(-static_cast<long long>(count)); });
    }
    HRESULT GoDown(long count) override { return Guarded([&] { return Move(count); }); }
    HRESULT GoTop() override { return Guarded([&] { return Select(0); }); }
    // An empty list gives index -1, which Select ignores.
    HRESULT GoBottom() override { return Guarded([&] { return Select(m_dlg.GetList().GetCount() - 1); }); }
    HRESULT GetCurrentPhrase(BSTR* phrase) override
    {
        return Guarded([&] { return AnswerText(phrase, m_dlg.GetSelected()); });
    }
    HRESULT ClearPhrases() override
    {
        return Guarded([&] {
            Clear();
            return S_OK;
        });
    }
    HRESULT AddPhrase(BSTR phrase) override
    {
        return Guarded([&] {
            m_dlg.AddPhrase(BstrToUtf8(phrase));
            return S_OK;
        });
    }
    HRESULT Start(HWND parent) override
    {
        return Guarded([&] {
            // Needed here because a filter set while closed is only stored. Without a candidate
            // Closed is told there is no phrase, within this call if no pop-up is open. A pop-up
            // already open stays as it is, with its selection.
            m_dlg.Refilter();
            if (m_dlg.m_vCandidates.empty()) {
                m_dlg.m_result.reset();
                m_dlg.Close();
            } else if (!m_dlg.IsOpen()) {
                m_dlg.Open(parent);
            }
            return S_OK;
        });
    }
    HRESULT Stop(BOOL take) override
    {
        return Guarded([&] {
            // The selection is read now, not when the posted close is handled, because the list is
            // gone before Closed is told.
            if (take)
                m_dlg.m_result = m_dlg.GetSelected();
            else
                m_dlg.m_result.reset();
            m_dlg.Close();
            return S_OK;
        });
    }
    HRESULT get_Filter(BSTR* filter) override { return Guarded([&] { return AnswerText(filter, m_dlg.m_sFilter); }); }
    HRESULT put_Filter(BSTR filter) override
    {
        return Guarded([&] {
            SetFilter(BstrToUtf8(filter));
            return S_OK;
        });
    }
    HRESULT get_WindowTop(long* top) override { return Guarded([&] { return Answer<long>(top, m_dlg.m_nTop); }); }
    HRESULT put_WindowTop(long top) override { return Guarded([&] { return Set(m_dlg.m_nTop, top); }); }
    HRESULT get_WindowRight(long* right) override { return Guarded([&] { return Answer<long>(right, m_dlg.m_nRight); }); }
    HRESULT put_WindowRight(long right) override { return Guarded([&] { return Set(m_dlg.m_nRight, right); }); }
    HRESULT get_WindowBottom(long* bottom) override
    {
        return Guarded([&] { return Answer<long>(bottom, m_dlg.m_nBottom); });
    }
    HRESULT put_WindowBottom(long bottom) override { return Guarded([&] { return Set(m_dlg.m_nBottom, bottom); }); }
    HRESULT get_WindowLeft(long* left) override { return Guarded([&] { return Answer<long>(left, m_dlg.m_nLeft); }); }
    HRESULT put_WindowLeft(long left) override { return Guarded([&] { return Set(m_dlg.m_nLeft, left); }); }
    HRESULT IsSNDialogActive(BOOL* active) override
    {
        return Guarded([&] {
            const HWND focus = ::GetFocus();
            // The null test matters: with no focus, a list without a window would otherwise
            // compare equal.
            const bool mine = m_dlg.IsOpen() && focus &&
                              (focus == m_dlg.GetSafeHwnd() || focus == m_dlg.GetList().GetSafeHwnd());
            return Answer<BOOL>(active, mine);
        });
    }
    HRESULT GetHwnd(HWND* window) override { return Guarded([&] { return Answer(window, m_dlg.GetSafeHwnd()); }); }
    HRESULT InitFromText(BSTR text, BSTR start) override
    {
        return Guarded([&] {
            // The filter is set before the phrases are added, so each AddPhrase already filters by
            // the new one. With the pop-up open, SetFilter finds no phrases left and destroys it
            // within this call.
            Clear();
            SetFilter(BstrToUtf8(start));
            std::string lines;
            for (char c : BstrToUtf8(text))
                if (c != '\r')
                    lines += c;
            // Text after the last line feed is a phrase too, even when empty: "a\nb\n" gives "a",
            // "b" and "", and an empty text gives one empty phrase.
            for (std::size_t from = 0;;) {
                const std::size_t end = lines.find('\n', from);
                m_dlg.AddPhrase(lines.substr(from, end == std::string::npos ? std::string::npos : end - from));
                if (end == std::string::npos)
                    break;
                from = end + 1;
            }
            return S_OK;
        });
    }
    HRESULT GetPhrasesCount(unsigned long* count) override
    {
        return Guarded([&] { return Answer(count, static_cast<unsigned long>(m_dlg.m_vPhrases.size())); });
    }
    HRESULT GetFilteredPhrasesCount(unsigned long* count) override
    {
        // Counts the result of the last Refilter. A filter set while closed shows here only after
        // the next Start or AddPhrase.
        return Guarded([&] { return Answer(count, static_cast<unsigned long>(m_dlg.m_vCandidates.size())); });
    }
    HRESULT GetFirstPhrase(BSTR* phrase) override
    {
        return Guarded([&] {
            return AnswerText(phrase, m_dlg.m_vCandidates.empty() ? std::string() : m_dlg.m_vCandidates.front());
        });
    }
    HRESULT get_LineHeight(unsigned long* height) override
    {
        return Guarded([&] { return Answer<unsigned long>(height, m_dlg.m_nLineHeight); });
    }
    HRESULT put_LineHeight(unsigned long height) override
    {
        return Guarded([&] { return Set(m_dlg.m_nLineHeight, height); });
    }
    HRESULT Advise(_ISnippetsMgrEvents* sink, DWORD* cookie) override { return m_events.Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return m_events.Unadvise(cookie); }

private:
    HRESULT Move(long long by)
    {
        CSnippetsBox& list = m_dlg.GetList();
        if (!m_dlg.IsOpen() || list.GetCount() == 0)
            return S_OK;
        // No selection (-1) counts as the first line. With four lines and index 2 selected, moving
        // by 10 gives 12, held at 3; the test for an empty list above keeps the upper bound from
        // falling below 0.
        const long long at = std::max(0, list.GetCurSel()) + by;
        return Select(static_cast<int>(std::clamp<long long>(at, 0, list.GetCount() - 1)));
    }
    HRESULT Select(int index)
    {
        if (m_dlg.IsOpen() && index >= 0 && index < m_dlg.GetList().GetCount())
            m_dlg.GetList().SetCurSel(index);
        return S_OK;
    }
    void Clear()
    {
        // Only the phrases go; m_vCandidates still holds what the list shows, and the choice below
        // depends on that. Without a pop-up no event follows.
        m_dlg.m_vPhrases.clear();
        if (!m_dlg.IsOpen())
            return;
        // What is left on the list, when it is one phrase, is taken.
        if (m_dlg.m_vCandidates.size() == 1)
            m_dlg.m_result = m_dlg.m_vCandidates.front();
        else
            m_dlg.m_result.reset();
        m_dlg.Close();
    }
    // Placement fields are 32-bit; a wider value is held at the nearest.
    template <typename T, typename V>
    HRESULT Set(T& field, V value)
    {
        // For an int field 5000000000 is stored as 2147483647.
        field = static_cast<T>(std::clamp<long long>(static_cast<long long>(value), std::numeric_limits<T>::min(),
                                                     std::numeric_limits<T>::max()));
        m_dlg.Place();
        return S_OK;
    }
    void SetFilter(const std::string& filter)
    {
        // While closed the filter is only stored. While open the list follows at once, and when
        // nothing matches the pop-up is destroyed without telling the sinks.
        m_dlg.m_sFilter = filter;
        if (!m_dlg.IsOpen())
            return;
        m_dlg.Refilter();
        m_dlg.Fill();
        if (m_dlg.m_vCandidates.empty()) {
            m_dlg.m_result.reset();
            m_dlg.Destroy();
        }
    }
    void FireClosed(const std::optional<std::string>& phrase)
    {
        // Held while the sinks run: one of them may release the manager.
        AddRef();
        m_events.Fire([&](_ISnippetsMgrEvents* sink) {
            // Each sink gets a string of its own, freed as soon as it returns, so a sink that
            // keeps the phrase has to copy it. No phrase is passed as null.
            BSTR text = phrase ? SysAllocStringUtf8(*phrase) : nullptr;
            sink->Closed(text);
            SysFreeString(text);
        });
        // This may delete the manager, so no member may be used after it.
        Release();
    }

    std::atomic<ULONG> m_nRefs{1};
    // The dialog's callback holds a bare pointer to this object, which works because the dialog
    // lives inside it. Members end in reverse order, m_events before m_dlg, so the destructor body
    // takes the pop-up down while both are still there.
    CSnippetsDlg m_dlg;
    CConnectionPoint<_ISnippetsMgrEvents> m_events;
};

}  // namespace
}  // namespace snippets

void RegisterSnippetsClasses()
{
    RegisterComClassOf<snippets::CSnippetsMgr>(CLSID_SnippetsMgr, "Snippets.SnippetsMgr");
}
