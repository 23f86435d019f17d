// The quick-text server through its interface, as the editor uses it: the
// phrases and their filter, the pop-up's list, placement and closing, and
// the Closed event, on headless windows with cells of known size.
#include "servers/snippets/ISnippetsMgr.h"
#include "servers/snippets/SnippetsDlg_p.h"
#include "servers/snippets/SnippetsMgr.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/window.h"
#include "platform/wintypes/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Takes over the string: copies it and frees it, as the interface leaves returned texts to the
// caller.
std::string Take(BSTR text)
{
    std::string out = BstrToUtf8(text);
    SysFreeString(text);
    return out;
}

// The fixture's own: the point's references only count.
class CSink : public _ISnippetsMgrEvents {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID__ISnippetsMgrEvents) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Closed(BSTR phrase) override
    {
        // Keeps a null phrase apart from an empty one. The text is copied because the manager
        // frees it after the call.
        closed.push_back(phrase ? std::optional(BstrToUtf8(phrase)) : std::nullopt);
        if (order)
            order->push_back(this);
        return S_OK;
    }
    ULONG refs = 1;
    // A list shared by several sinks, to which each adds itself when told; null while the order
    // does not matter.
    std::vector<const CSink*>* order = nullptr;
    std::vector<std::optional<std::string>> closed;
};

class Snippets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so registering the same class again has to work.
        RegisterSnippetsClasses();
        // The pop-up takes its size from this process-wide measurer, so it has to be in place
        // before a test opens one.
        ui::SetTextMeasurer(&m_measure);
        // The placement tests count on this client area of 400 by 300 with its corner at 0, 0,
        // where client and screen coordinates agree.
        ASSERT_TRUE(m_parent.CreateEx(0, WS_POPUP, "editor", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_EQ(CoCreateInstance(CLSID_SnippetsMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ISnippetsMgr,
                                   reinterpret_cast<void**>(&m_mgr)),
                  S_OK);
        ASSERT_EQ(m_mgr->Advise(&m_sink, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // Null when the test has released the manager itself. Otherwise the manager goes before
        // the parent window and the measurer its pop-up uses.
        if (m_mgr) {
            m_mgr->Unadvise(m_cookie);
            m_mgr->Release();
        }
        m_parent.DestroyWindow();
        ui::SetTextMeasurer(nullptr);
    }
    void Phrases(const std::string& text, const std::string& start = {})
    {
        // The manager copies what it needs during the call, so both strings stay the fixture's to
        // free.
        BSTR t = SysAllocStringUtf8(text), s = SysAllocStringUtf8(start);
        EXPECT_EQ(m_mgr->InitFromText(t, s), S_OK);
        SysFreeString(t);
        SysFreeString(s);
    }
    void Filter(const std::string& filter)
    {
        BSTR f = SysAllocStringUtf8(filter);
        EXPECT_EQ(m_mgr->put_Filter(f), S_OK);
        SysFreeString(f);
    }
    void Add(const std::string& phrase)
    {
        BSTR p = SysAllocStringUtf8(phrase);
        EXPECT_EQ(m_mgr->AddPhrase(p), S_OK);
        SysFreeString(p);
    }
    bool On()
    {
        BOOL on = FALSE;
        EXPECT_EQ(m_mgr->IsOn(&on), S_OK);
        return on != FALSE;
    }
    HWND Popup()
    {
        HWND window = nullptr;
        EXPECT_EQ(m_mgr->GetHwnd(&window), S_OK);
        return window;
    }
    std::vector<std::string> Lines()
    {
        CWnd* popup = CWnd::FromHandlePermanent(Popup());
        // 476 is CSnippetsDlg::kListId. A closed pop-up has no window to look in and gives no
        // lines.
        auto* list = popup ? dynamic_cast<CListBox*>(popup->GetDlgItem(476)) : nullptr;
        return list ? list->GetItems() : std::vector<std::string>{};
    }
    std::string Current()
    {
        BSTR phrase = nullptr;
        EXPECT_EQ(m_mgr->GetCurrentPhrase(&phrase), S_OK);
        return Take(phrase);
    }
    RECT PopupRect()
    {
        // Stays all zero while there is no pop-up, so a size check fails instead of reading a
        // stale place.
        RECT rect{};
        if (CWnd* popup = CWnd::FromHandlePermanent(Popup()))
            popup->GetWindowRect(&rect);
        return rect;
    }

    ui::CHeadlessTextMeasurer m_measure;
    CWnd m_parent;
    ISnippetsMgr* m_mgr = nullptr;
    CSink m_sink;
    DWORD m_cookie = 0;
};

// The candidates of a filter over the phrases Hello, help and World.
struct FilterCase {
    // Becomes the last part of the test's name, so only letters, digits and underscores will do.
    const char* name;
    const char* filter;
    std::vector<std::string> candidates;
};

class SnippetsFilter : public Snippets, public ::testing::WithParamInterface<FilterCase> {};

// Start filters the phrases anew, then the count, the lines on the list and the first phrase must
// all tell of the same candidates in their stored order.
TEST_P(SnippetsFilter, KeepsThePhrasesThatBeginWithItWhateverTheCase)
{
    // The fourth phrase begins with a two-byte UTF-8 capital; the nonLatinCase row finds it by the
    // lower-case form, which folding ASCII alone would miss.
    Phrases("Hello\nhelp\nWorld\n\xC3\x84rger", GetParam().filter);
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    unsigned long count = 0;
    EXPECT_EQ(m_mgr->GetFilteredPhrasesCount(&count), S_OK);
    EXPECT_EQ(count, GetParam().candidates.size());
    // With no candidate Start opens nothing, so there is no list to compare.
    if (GetParam().candidates.empty()) {
        EXPECT_FALSE(On());
        return;
    }
    EXPECT_EQ(Lines(), GetParam().candidates);
    BSTR first = nullptr;
    EXPECT_EQ(m_mgr->GetFirstPhrase(&first), S_OK);
    EXPECT_EQ(Take(first), GetParam().candidates.front());
}

// "helper" agrees with "help" for four letters and then finds the phrase at its end, so no
// candidate is left. The empty filter keeps all four phrases.
INSTANTIATE_TEST_SUITE_P(Rows, SnippetsFilter,
                         ::testing::Values(FilterCase{"lower", "he", {"Hello", "help"}},
                                           FilterCase{"upper", "HE", {"Hello", "help"}},
                                           FilterCase{"none", "", {"Hello", "help", "World", "\xC3\x84rger"}},
                                           FilterCase{"longerThanAPhrase", "helper", {}},
                                           FilterCase{"nonLatinCase", "\xC3\xA4r", {"\xC3\x84rger"}},
                                           FilterCase{"noMatch", "x", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Snippets, APhraseDifferingOnlyInCaseIsStoredOnce)
{
    Phrases("Hello");
    // Equal to "Hello" but for case, so it is dropped; "Hello!" is longer and is stored, which
    // makes two.
    Add("hELLO");
    Add("Hello!");
    unsigned long count = 0;
    EXPECT_EQ(m_mgr->GetPhrasesCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
}

TEST_F(Snippets, TextLinesBecomePhrasesTheLastEmptyOneToo)
{
    // The carriage return is dropped and the text after the last line feed counts, which gives
    // "first", "second" and an empty phrase.
    Phrases("first\r\nsecond\n");
    unsigned long count = 0;
    EXPECT_EQ(m_mgr->GetPhrasesCount(&count), S_OK);
    EXPECT_EQ(count, 3u);
    // No pop-up is open here, so the filter is stored without touching a list.
    Filter("s");
    BSTR filter = nullptr;
    EXPECT_EQ(m_mgr->get_Filter(&filter), S_OK);
    EXPECT_EQ(Take(filter), "s");
}

TEST_F(Snippets, StartWithoutACandidateTellsClosedWithNoPhraseAndOpensNothing)
{
    Phrases("alpha", "z");
    // With no window to close, Closed is told inside this call; that is why no messages are pumped
    // before the checks.
    EXPECT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    EXPECT_FALSE(On());
    EXPECT_EQ(Popup(), nullptr);
    ASSERT_EQ(m_sink.closed.size(), 1u);
    EXPECT_FALSE(m_sink.closed[0].has_value());
}

TEST_F(Snippets, AFilterThatLeavesNothingClosesWithoutTheEvent)
{
    Phrases("alpha\nalps", "al");
    EXPECT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    ASSERT_TRUE(On());
    // One match is left, so the pop-up stays and its list is filled anew.
    Filter("alps");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"alps"}));
    // Now nothing matches, and the window is gone when the call returns. Pumping afterwards shows
    // that no posted close brings the event later.
    Filter("alpz");
    EXPECT_FALSE(On());
    wintypes::PumpMessages();
    EXPECT_TRUE(m_sink.closed.empty());
}

TEST_F(Snippets, TheSelectionStopsAtTheEndsOfTheList)
{
    Phrases("a1\na2\na3\na4", "a");
    EXPECT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    EXPECT_EQ(Current(), "a1");
    // From a1 at index 0 to index 2. The next step of 10 would reach 12 and stops at 3, a4; later,
    // going up 10 from index 2 stops at 0.
    EXPECT_EQ(m_mgr->GoDown(2), S_OK);
    EXPECT_EQ(Current(), "a3");
    EXPECT_EQ(m_mgr->GoDown(10), S_OK);
    EXPECT_EQ(Current(), "a4");
    EXPECT_EQ(m_mgr->GoUp(1), S_OK);
    EXPECT_EQ(Current(), "a3");
    EXPECT_EQ(m_mgr->GoUp(10), S_OK);
    EXPECT_EQ(Current(), "a1");
    EXPECT_EQ(m_mgr->GoBottom(), S_OK);
    EXPECT_EQ(Current(), "a4");
    EXPECT_EQ(m_mgr->GoTop(), S_OK);
    EXPECT_EQ(Current(), "a1");
}

// How the pop-up ends, and the phrase Closed gets once the close is handled.
struct CloseCase {
    const char* name;
    // Ends the open pop-up in one way; it gets the window as well, for the rows that play the list
    // box's messages.
    std::function<void(ISnippetsMgr&, HWND popup)> end;
    std::optional<std::string> phrase;
};

class SnippetsClose : public Snippets, public ::testing::WithParamInterface<CloseCase> {};

// The filter leaves apple and apricot on the list, and one step down selects apricot, so a row
// that takes the selection cannot pass by getting the first line.
TEST_P(SnippetsClose, ClosedGetsThePhraseAfterThePopupWent)
{
    Phrases("apple\napricot\nbanana", "ap");
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    ASSERT_EQ(m_mgr->GoDown(1), S_OK);
    // Kept from before the end, because GetHwnd no longer gives this window once it is closed.
    const HWND popup = Popup();
    ASSERT_NE(popup, nullptr);
    GetParam().end(*m_mgr, popup);
    // The close is posted: nothing is told before the loop runs.
    EXPECT_TRUE(m_sink.closed.empty());
    wintypes::PumpMessages();
    EXPECT_FALSE(On());
    EXPECT_FALSE(IsWindow(popup));
    ASSERT_EQ(m_sink.closed.size(), 1u);
    EXPECT_EQ(m_sink.closed[0], GetParam().phrase);
}

// The key and double-click rows send the pop-up what its list box would send. SendMessage runs the
// handler at once, but the close it asks for is only posted, so these rows also tell nothing
// before the pump.
INSTANTIATE_TEST_SUITE_P(
    Rows, SnippetsClose,
    ::testing::Values(
        CloseCase{"stopTaking", [](ISnippetsMgr& m, HWND) { m.Stop(TRUE); }, "apricot"},
        CloseCase{"stopWithout", [](ISnippetsMgr& m, HWND) { m.Stop(FALSE); }, std::nullopt},
        CloseCase{"enter", [](ISnippetsMgr&, HWND p) { SendMessage(p, 0x002E, VK_RETURN, 0); }, "apricot"},
        CloseCase{"escape", [](ISnippetsMgr&, HWND p) { SendMessage(p, 0x002E, VK_ESCAPE, 0); }, std::nullopt},
        CloseCase{"doubleClick",
                  [](ISnippetsMgr&, HWND p) { SendMessage(p, WM_COMMAND, MAKEWPARAM(476, LBN_DBLCLK), 0); }, "apricot"},
        // Cleared with two candidates on the list: none is taken.
        CloseCase{"clearedWithTwo", [](ISnippetsMgr& m, HWND) { m.ClearPhrases(); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Snippets, EverySinkIsToldInTheOrderAdvisedAndHeldUntilUnadvised)
{
    CSink second, third;
    std::vector<const CSink*> order;
    m_sink.order = second.order = third.order = &order;
    DWORD secondCookie = 0, thirdCookie = 0;
    ASSERT_EQ(m_mgr->Advise(&second, &secondCookie), S_OK);
    ASSERT_EQ(m_mgr->Advise(&third, &thirdCookie), S_OK);
    // One reference is the sink's own, the other the connection point's.
    EXPECT_EQ(second.refs, 2u);
    EXPECT_NE(secondCookie, thirdCookie);
    // The refused call has to leave secondCookie alone, as the Unadvise further down still uses
    // it.
    EXPECT_EQ(m_mgr->Advise(nullptr, &secondCookie), E_POINTER);
    EXPECT_EQ(m_mgr->Unadvise(thirdCookie + 100), static_cast<HRESULT>(0x80040200));   // CONNECT_E_NOCONNECTION

    Phrases("plum\npear", "p");
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    // Selects pear, the second of two candidates, so that the phrase told is not simply the first.
    ASSERT_EQ(m_mgr->GoBottom(), S_OK);
    ASSERT_EQ(m_mgr->Stop(TRUE), S_OK);
    wintypes::PumpMessages();
    EXPECT_EQ(order, (std::vector<const CSink*>{&m_sink, &second, &third}));
    for (const CSink* sink : {&m_sink, &second, &third}) {
        ASSERT_EQ(sink->closed.size(), 1u);
        EXPECT_EQ(sink->closed[0], std::optional<std::string>("pear"));
    }
    // Gives the point's reference back, and the cookie is unknown from then on: a second Unadvise
    // with it is refused.
    EXPECT_EQ(m_mgr->Unadvise(secondCookie), S_OK);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(m_mgr->Unadvise(secondCookie), static_cast<HRESULT>(0x80040200));
    // A second round with the same phrases: the sink taken off stays at one event, while the third
    // gets another, this time without a phrase.
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    ASSERT_EQ(m_mgr->Stop(FALSE), S_OK);
    wintypes::PumpMessages();
    EXPECT_EQ(second.closed.size(), 1u);
    ASSERT_EQ(third.closed.size(), 2u);
    EXPECT_FALSE(third.closed[1].has_value());
    // The sinks here are locals, so the point must let go of this one before it goes out of scope.
    EXPECT_EQ(m_mgr->Unadvise(thirdCookie), S_OK);
    // The fixture's sink outlives the local list it points to.
    m_sink.order = nullptr;
}

// With a single candidate on the list, ClearPhrases takes it as the choice though nobody confirmed
// it. The clearedWithTwo row is the counterpart.
TEST_F(Snippets, ClearingWithOneCandidateLeftTakesIt)
{
    Phrases("apple\napricot", "apr");
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    EXPECT_EQ(m_mgr->ClearPhrases(), S_OK);
    wintypes::PumpMessages();
    ASSERT_EQ(m_sink.closed.size(), 1u);
    EXPECT_EQ(m_sink.closed[0], std::optional<std::string>("apricot"));
}

TEST_F(Snippets, TwentyCandidatesAreAtMost300WideAndStopAt200High)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "candidate number " + std::to_string(i) + " with a rather long tail of words\n";
    // Without the last line feed there is no empty phrase after the twentieth.
    text.pop_back();
    Phrases(text, "cand");
    EXPECT_EQ(m_mgr->put_WindowLeft(10), S_OK);
    EXPECT_EQ(m_mgr->put_WindowTop(20), S_OK);
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    const RECT rect = PopupRect();
    // The long texts are wider than the limit, so kMaxAutoWidth holds. Twenty lines of 13 would be
    // 260 high and are held at 200; from 10, 20 this fits the parent, so the place is not
    // corrected.
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_EQ(rect.left, 10);
    // Two short ones: as wide as the wider and two lines high.
    Phrases("ab\nabcdef", "ab");
    // Replacing the phrases of an open pop-up posts a close for it; the queue is emptied before
    // another one opens.
    wintypes::PumpMessages();
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    const RECT small = PopupRect();
    // "abcdef" has 6 characters of 6 pixels, 36 wide, and two lines of 13 make 26.
    EXPECT_EQ(small.right - small.left, 6 * 6);
    EXPECT_EQ(small.bottom - small.top, 2 * 13);
}

TEST_F(Snippets, APopupReachingBelowTheParentOpensAboveTheCaretLine)
{
    Phrases("one\nonce\nonly", "on");
    EXPECT_EQ(m_mgr->put_LineHeight(15), S_OK);
    EXPECT_EQ(m_mgr->put_WindowLeft(380), S_OK);
    EXPECT_EQ(m_mgr->put_WindowTop(290), S_OK);
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    long top = 0, left = 0;
    EXPECT_EQ(m_mgr->get_WindowTop(&top), S_OK);
    EXPECT_EQ(m_mgr->get_WindowLeft(&left), S_OK);
    // Three lines are 39 high, and 290 + 39 = 329 passes 300, so the pop-up goes above the caret's
    // line: 290 - 15 - 39 = 236.
    EXPECT_EQ(top, 290 - 15 - 3 * 13);
    // The longest phrases have four characters, 24 pixels, and 380 + 24 = 404 passes 400, so left
    // becomes 376. The getters give the corrected values, not those that were put.
    EXPECT_EQ(left, 400 - 4 * 6);
    const RECT rect = PopupRect();
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.left, left);
}

TEST_F(Snippets, NullOutPointersAreRefusedAndClosedListsDoNothing)
{
    EXPECT_EQ(m_mgr->IsOn(nullptr), E_POINTER);
    EXPECT_EQ(m_mgr->GetFirstPhrase(nullptr), E_POINTER);
    EXPECT_EQ(m_mgr->get_WindowTop(nullptr), E_POINTER);
    EXPECT_EQ(m_mgr->GetPhrasesCount(nullptr), E_POINTER);
    // There is no pop-up, so moving the selection succeeds without effect, and the current phrase
    // is empty rather than an error.
    EXPECT_EQ(m_mgr->GoDown(3), S_OK);
    EXPECT_EQ(m_mgr->GoTop(), S_OK);
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(m_mgr->Unadvise(12345), static_cast<HRESULT>(0x80040200));
}

TEST_F(Snippets, ReleasingTheManagerClosesItsPopup)
{
    Phrases("alpha", "a");
    ASSERT_EQ(m_mgr->Start(m_parent.GetSafeHwnd()), S_OK);
    const HWND popup = Popup();
    ASSERT_TRUE(IsWindow(popup));
    m_mgr->Unadvise(m_cookie);
    // The fixture's reference is the last one, so this runs the manager's destructor, which
    // destroys the window without posting anything.
    m_mgr->Release();
    // Keeps TearDown from releasing the manager a second time.
    m_mgr = nullptr;
    EXPECT_FALSE(IsWindow(popup));
    wintypes::PumpMessages();
    EXPECT_TRUE(m_sink.closed.empty());
}

struct MessageCase {
    const char* name;
    snippets::CSNException error;
    const char* message;
};

// Only the text of the exception is checked, so this needs neither the manager nor a window.
class SnippetsErrorText : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SnippetsErrorText, SaysWhatAndWhere)
{
    EXPECT_EQ(GetParam().error.GetMessage(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SnippetsErrorText,
    ::testing::Values(MessageCase{"descriptionOnly", snippets::CSNException("No list"), "No list"},
                      MessageCase{"withDetails", snippets::CSNException("No list", "gone"), "No list\nDetails:\ngone"},
                      MessageCase{"detailsWithoutDescription", snippets::CSNException("", "gone"), "Error occured"},
                      MessageCase{"nothing", snippets::CSNException(""), "Error occured"},
                      MessageCase{"withLine", snippets::CSNException("No list", "", "box.cpp", 12),
                                  "No list\nSource:box.cpp(12)."},
                      MessageCase{"withoutLine", snippets::CSNException("No list", "", "SnippetsMgr", -1),
                                  "No list\nSource:SnippetsMgr."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Snippets, TheClassIsKnownByItsProgIds)
{
    CLSID clsid{};
    // The class is registered under the name without a version; the name ending in .1 has to lead
    // to the same CLSID.
    EXPECT_EQ(CLSIDFromProgID("Snippets.SnippetsMgr.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SnippetsMgr);
    EXPECT_EQ(CLSIDFromProgID("Snippets.SnippetsMgr", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_SnippetsMgr);
}

}  // namespace
