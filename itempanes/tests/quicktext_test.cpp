// Quick text and the wrapper's keys, over a double of the snippets manager
// registered in the class table: the pop-up under the caret, arrows and
// Enter, a single phrase at once, Escape, the key notification, and the
// number and currency input modes.
#include "itempanes/QBTer.h"
#include "itempanes/SnippetsMgr.h"
#include "itempanes/tests/editor_fixture.h"
#include "servers/snippets/SnippetsMgr.h"

#include "corestore/document/QBX.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// The manager as the editor sees it: phrases filtered by a case-blind
// prefix, a selection, and Closed fired when the list closes.
class CSnippetsDouble : public ISnippetsMgr {
public:
    // IUnknown is answered in every case, ISnippetsMgr only while m_bHasInterface is set. This
    // lets a test have an object that can be created but lacks the interface.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || (iid == IID_ISnippetsMgr && m_bHasInterface)) {
            *object = static_cast<ISnippetsMgr*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only kept for tests to read. Reaching zero deletes nothing, because the double
    // is a member of the fixture.
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return --m_nRefs; }

    HRESULT IsOn(BOOL* on) override
    {
        *on = m_bOn;
        return S_OK;
    }
    HRESULT GoUp(long count) override
    {
        // Movement stops at the first candidate and does not wrap round.
        m_nSel = std::max(0L, m_nSel - count);
        return S_OK;
    }
    HRESULT GoDown(long count) override
    {
        // Stops at the last candidate: with two of them, going down from 0 gives 1, and going down
        // again stays at 1.
        m_nSel = std::min(static_cast<long>(m_vCandidates.size()) - 1, m_nSel + count);
        return S_OK;
    }
    // An open list is closed without a phrase, so the sink gets Closed with null. When the list is
    // not open no event is fired.
    HRESULT ClearPhrases() override
    {
        m_vPhrases.clear();
        if (m_bOn)
            Close(false);
        return S_OK;
    }
    HRESULT Start(HWND parent) override
    {
        m_hParent = parent;
        Refilter();
        // With no match the list never opens: Closed is fired with null, the call still succeeds
        // and m_nStarts stays as it was. That counter therefore counts real openings only.
        if (m_vCandidates.empty()) {
            Fire(nullptr);
            return S_OK;
        }
        ++m_nStarts;
        m_bOn = true;
        m_nSel = 0;
        return S_OK;
    }
    HRESULT Stop(BOOL take) override
    {
        Close(take != FALSE);
        return S_OK;
    }
    // While the list is closed the filter is only stored, and Start or GetFilteredPhrasesCount
    // applies it later. While it is open the candidates are rebuilt at once and the selection
    // returns to the first.
    HRESULT put_Filter(BSTR filter) override
    {
        m_sFilter = BstrToUtf8(filter);
        if (m_bOn) {
            Refilter();
            m_nSel = 0;
            if (m_vCandidates.empty())
                m_bOn = false;   // closes without the event
        }
        return S_OK;
    }
    HRESULT put_WindowTop(long top) override
    {
        m_nTop = top;
        return S_OK;
    }
    HRESULT put_WindowLeft(long left) override
    {
        m_nLeft = left;
        return S_OK;
    }
    HRESULT put_LineHeight(unsigned long height) override
    {
        m_nLineHeight = height;
        return S_OK;
    }
    // The handle is just a non-null token for an open list. No window stands behind it, so it must
    // not be passed to window functions.
    HRESULT GetHwnd(HWND* window) override
    {
        *window = m_bOn ? reinterpret_cast<HWND>(this) : nullptr;
        return S_OK;
    }
    // Splits the text into phrases and sets the first filter. Carriage returns are removed
    // beforehand, so "hello\r\nhelp" and "hello\nhelp" give the same two phrases. Empty text gives
    // one empty phrase, as does a line break at the end.
    HRESULT InitFromText(BSTR text, BSTR start) override
    {
        m_vPhrases.clear();
        std::string all = BstrToUtf8(text);
        all.erase(std::remove(all.begin(), all.end(), '\r'), all.end());
        for (std::size_t from = 0;;) {
            std::size_t end = all.find('\n', from);
            std::string piece = all.substr(from, end == std::string::npos ? std::string::npos : end - from);
            // Phrases that differ only in case count as duplicates; the spelling that came first
            // is kept.
            if (std::none_of(m_vPhrases.begin(), m_vPhrases.end(), [&](const std::string& p) { return Same(p, piece); }))
                m_vPhrases.push_back(piece);
            if (end == std::string::npos)
                break;
            // Continues just behind the line break. The last piece has no break after it and has
            // already left the loop above.
            from = end + 1;
        }
        m_sFilter = BstrToUtf8(start);
        Refilter();
        return S_OK;
    }
    HRESULT GetFilteredPhrasesCount(unsigned long* count) override
    {
        // Filters afresh before counting, since put_Filter leaves the candidates alone while the
        // list is closed.
        Refilter();
        *count = static_cast<unsigned long>(m_vCandidates.size());
        return S_OK;
    }
    // Without candidates the result is an empty string and the call still succeeds. The string is
    // newly allocated, and by the COM rule for out parameters the caller frees it.
    HRESULT GetFirstPhrase(BSTR* phrase) override
    {
        *phrase = SysAllocStringUtf8(m_vCandidates.empty() ? std::string() : m_vCandidates.front());
        return S_OK;
    }
    // The wrapper does not use these.
    HRESULT GoTop() override { return E_NOTIMPL; }
    HRESULT GoBottom() override { return E_NOTIMPL; }
    HRESULT GetCurrentPhrase(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddPhrase(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Filter(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_WindowTop(long*) override { return E_NOTIMPL; }
    HRESULT get_WindowRight(long*) override { return E_NOTIMPL; }
    HRESULT put_WindowRight(long) override { return E_NOTIMPL; }
    HRESULT get_WindowBottom(long*) override { return E_NOTIMPL; }
    HRESULT put_WindowBottom(long) override { return E_NOTIMPL; }
    HRESULT get_WindowLeft(long*) override { return E_NOTIMPL; }
    HRESULT IsSNDialogActive(BOOL*) override { return E_NOTIMPL; }
    HRESULT GetPhrasesCount(unsigned long*) override { return E_NOTIMPL; }
    HRESULT get_LineHeight(unsigned long*) override { return E_NOTIMPL; }
    // Holds one sink at a time and takes no reference on it, so the sink has to call Unadvise
    // before it goes away. The fixed cookie is the only one Unadvise accepts.
    HRESULT Advise(_ISnippetsMgrEvents* sink, DWORD* cookie) override
    {
        m_pSink = sink;
        *cookie = 7;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        if (cookie != 7)
            return E_INVALIDARG;
        m_pSink = nullptr;
        return S_OK;
    }

    static bool Same(const std::string& a, const std::string& b)
    {
        // The sizes are compared first because std::equal with three iterators would otherwise
        // read past a shorter b. The casts keep tolower defined for bytes above 127, which occur
        // in UTF-8 text.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }
    // Keeps the phrases that begin with the filter, in their given order: "he" keeps hello and
    // help but not World, and an empty filter keeps all of them. The selection is not touched, so
    // callers that change the filter of an open list reset it.
    void Refilter()
    {
        m_vCandidates.clear();
        for (const std::string& phrase : m_vPhrases)
            if (phrase.size() >= m_sFilter.size() && Same(phrase.substr(0, m_sFilter.size()), m_sFilter))
                m_vCandidates.push_back(phrase);
    }
    void Close(bool take)
    {
        // A copy of the phrase, so it stays valid even if the sink's handler changes the
        // candidates.
        std::string result;
        // The selection can be -1 before the first start or point past a shortened list; either
        // way the list closes without a phrase.
        bool have = take && m_nSel >= 0 && m_nSel < static_cast<long>(m_vCandidates.size());
        if (have)
            result = m_vCandidates[static_cast<std::size_t>(m_nSel)];
        // Cleared before the event, so that a sink asking IsOn from inside Closed already sees the
        // list as closed.
        m_bOn = false;
        Fire(have ? &result : nullptr);
    }
    // A null phrase reaches the sink as a null string, meaning that nothing was chosen. The string
    // is freed right after the call, so the sink must copy what it wants to keep.
    void Fire(const std::string* phrase)
    {
        if (!m_pSink)
            return;
        BSTR text = phrase ? SysAllocStringUtf8(*phrase) : nullptr;
        m_pSink->Closed(text);
        SysFreeString(text);
    }

    bool m_bHasInterface = true;
    ULONG m_nRefs = 0;
    BOOL m_bOn = FALSE;
    long m_nSel = -1;
    int m_nStarts = 0;
    HWND m_hParent = nullptr;
    long m_nTop = 0, m_nLeft = 0;
    unsigned long m_nLineHeight = 0;
    std::string m_sFilter;
    std::vector<std::string> m_vPhrases, m_vCandidates;
    _ISnippetsMgrEvents* m_pSink = nullptr;
};

// The window the editor sits in: records commands and key notifications.
class COwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Commands are noted and still go on to the base class, unlike notifications, which are
        // answered here.
        if (message == WM_COMMAND)
            m_commands.push_back(LOWORD(wParam));
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The notification is an NMHDR followed directly by two UINTs, the key and then the
            // flags. They are copied at once, as the sender's structure need not outlive the
            // message.
            const UINT* rest = reinterpret_cast<const UINT*>(header + 1);
            m_notified.push_back({header->code, rest[0], rest[1]});
            return m_nAnswer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Notified {
        UINT code, key, flags;
    };
    std::vector<UINT> m_commands;
    std::vector<Notified> m_notified;
    // The answer to a key notification: zero lets the editor go on with the key, non-zero means
    // the owner has taken it.
    LRESULT m_nAnswer = 0;
};

class QuickText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, 0, "owner", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, &m_owner, 77));
        RegisterComClass({CLSID_SnippetsMgr, "Snippets.SnippetsMgr.1", "Snippets.SnippetsMgr",
                          [this](IUnknown*, REFIID iid, void** object) {
                              // Every creation hands out the same m_manager, so tests can inspect
                              // it directly. The counter shows whether the class table was asked
                              // for the double at all.
                              ++m_nCreated;
                              return m_manager.QueryInterface(iid, object);
                          }});
        // Matching is case-blind, so "he" finds two phrases and "wo" finds one, which covers both
        // the pop-up and the direct insertion.
        m_options.SetText("SnippetsGroup", "SnippetsStrings", "hello\r\nhelp\r\nWorld");
        m_qbx.SetOptions(&m_options);
        m_ter.SetQBX(&m_qbx);
    }
    void TearDown() override
    {
        // Makes the editor let go of the manager while its class is still registered and the
        // options are still attached.
        m_ter.Initialize();
        UnregisterComClass(CLSID_SnippetsMgr);
        m_qbx.SetOptions(nullptr);
    }
    // As the message loop does: the character follows a key that nobody
    // took.
    void Press(UINT key, UINT character)
    {
        // A key that PreTranslateMessage consumed produces no character, as with Enter while the
        // pop-up is open.
        if (!KeyDown(key))
            m_ter.SendMessage(WM_CHAR, character, 1);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Press(MapKey(c), static_cast<unsigned char>(c));
    }
    // Gives the virtual key for a character. Letters use the capital's code, and digits and
    // capitals equal their own character code. Comma and point need their own keys: the point's
    // character code, 0x2E, is the virtual key for Delete.
    static UINT MapKey(char c)
    {
        if (c >= 'a' && c <= 'z')
            return static_cast<UINT>(c - 'a' + 'A');
        if (c == ',')
            return 0xBC;
        if (c == '.')
            return 0xBE;
        if (c == ' ')
            return VK_SPACE;
        return static_cast<UINT>(c);
    }
    // Returns whether the editor consumed the key. The default flags stand for a repeat count of
    // one.
    BOOL KeyDown(UINT key, LPARAM flags = 1)
    {
        MSG msg{m_ter.GetSafeHwnd(), WM_KEYDOWN, key, flags, 0};
        return m_ter.PreTranslateMessage(&msg);
    }
    BOOL AltShift(UINT key)
    {
        // Shift is read from the keyboard state, so it is set around the message and released
        // afterwards; left down, it would affect the keys typed next. Alt is carried in the
        // message itself: bit 29 of 0x20000001, next to a repeat count of one.
        SetKeyDown(VK_SHIFT, true);
        MSG msg{m_ter.GetSafeHwnd(), WM_SYSKEYDOWN, key, 0x20000001, 0};
        BOOL consumed = m_ter.PreTranslateMessage(&msg);
        SetKeyDown(VK_SHIFT, false);
        return consumed;
    }
    std::string Text() { return Lines(m_ter); }

    // Prompts and sounds are recorded here for the tests to read, so no message box waits for an
    // answer.
    ui::CScopedHeadlessPrompt m_prompt;
    ui::CScopedHeadlessSoundPlayer m_sound;
    CSnippetsDouble m_manager;
    int m_nCreated = 0;
    testsupport::CFakeOptions m_options;
    CQBX m_qbx;
    COwner m_owner;
    // Declared last and thus destroyed first, while the owner window, the document and the manager
    // it uses still exist.
    CQBTer m_ter;
};

TEST_F(QuickText, SeveralPhrasesOpenThePopupUnderTheCaretAndDownEnterInsertsTheRest)
{
    Type("say he");
    // Alt+Shift+End opens the pop-up but is not reported as consumed, in contrast to Alt+Shift
    // with a letter further down.
    EXPECT_FALSE(AltShift(VK_END));
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(m_manager.m_vCandidates, (std::vector<std::string>{"hello", "help"}));
    // In "say he" the word before the caret begins at position 4; only "he" becomes the filter,
    // not the whole line.
    EXPECT_EQ(m_ter.GetSnippetsStart(), 4);
    POINT caret{};
    int height = 0;
    ASSERT_TRUE(m_ter.GetCaretPoint(caret, height));
    // The caret point is in client coordinates while the pop-up is placed on the screen, so it is
    // converted before comparing. The top is one line height lower, which keeps the typed line
    // visible.
    m_ter.ClientToScreen(&caret);
    EXPECT_GT(height, 0);
    EXPECT_GT(caret.x, 0);
    EXPECT_EQ(m_manager.m_nLeft, caret.x);
    EXPECT_EQ(m_manager.m_nTop, caret.y + height);
    EXPECT_EQ(m_manager.m_nLineHeight, static_cast<unsigned long>(height));
    EXPECT_EQ(m_manager.m_hParent, m_ter.GetSafeHwnd());
    EXPECT_TRUE(KeyDown(VK_DOWN));
    EXPECT_TRUE(KeyDown(VK_RETURN));
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    // Down moves from hello to help. The two letters already typed are left out and "lp" is added,
    // which puts the caret at 4 + 4 = 8.
    EXPECT_EQ(Text(), "say help");
    EXPECT_EQ(m_ter.GetCurPos(), 8);
    // The arrows and Enter stayed with the pop-up: the owner heard none.
    for (const auto& n : m_owner.m_notified)
        EXPECT_NE(n.key, VK_RETURN);
}

TEST_F(QuickText, TheTypedLettersStayAsTyped)
{
    Type("HE");
    AltShift(VK_END);
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    KeyDown(VK_RETURN);
    // Only the part after the matched prefix is inserted, so HE gains "llo" and keeps its
    // capitals.
    EXPECT_EQ(Text(), "HEllo");
}

TEST_F(QuickText, ASinglePhraseGoesInAtOnce)
{
    // Replaces the phrases after setup but before the first use. Now "he" matches hello alone, and
    // the phrase is inserted without the list being started.
    m_options.SetText("SnippetsGroup", "SnippetsStrings", "hello\nWorld");
    Type("he");
    AltShift(VK_END);
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(m_manager.m_nStarts, 0);
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(m_ter.GetCurPos(), 5);
}

TEST_F(QuickText, NothingTypedBeepsAndChangesNothing)
{
    // The space ends the word, so there is nothing before the caret to look up: one beep, no
    // pop-up and no change.
    Type("he ");
    AltShift(VK_END);
    EXPECT_EQ(Text(), "he ");
    EXPECT_EQ(m_manager.m_nStarts, 0);
    ASSERT_EQ(m_sound.GetRecords().size(), 1u);
    EXPECT_EQ(m_sound.GetRecords()[0].kind, ui::CHeadlessSoundPlayer::Kind::Beep);
}

TEST_F(QuickText, ACommaClosesThePopupAndGoesInALetterNarrowsIt)
{
    Type("he");
    AltShift(VK_END);
    // The letter goes into the text and the filter alike: "hel" still matches both phrases, and
    // the p below leaves only help.
    Type("l");
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(m_manager.m_sFilter, "hel");
    Type("p");
    EXPECT_EQ(m_manager.m_vCandidates, std::vector<std::string>{"help"});
    Type(",");
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    // Everything here was typed. A list narrowed to one phrase does not insert it by itself, and
    // the comma does not take the selection.
    EXPECT_EQ(Text(), "help,");
}

TEST_F(QuickText, AltShiftAndACharacterOpensThePopupForIt)
{
    // The key is consumed, and the pop-up opens even though World is the only match, whereas
    // Alt+Shift+End inserts a single match directly.
    EXPECT_TRUE(AltShift('W'));
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(m_manager.m_vCandidates, std::vector<std::string>{"World"});
    KeyDown(VK_RETURN);
    EXPECT_EQ(Text(), "World");
}

TEST_F(QuickText, EscapeClosesThePopupElseBecomesTheOwnersCommand)
{
    Type("he");
    AltShift(VK_END);
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    // The first Escape is used up by the pop-up and the owner hears nothing. The second finds no
    // pop-up and reaches the owner as a command; neither leaves a character in the text.
    m_ter.SendMessage(WM_CHAR, 27, 1);
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_TRUE(m_owner.m_commands.empty());
    EXPECT_EQ(Text(), "he");
    m_ter.SendMessage(WM_CHAR, 27, 1);
    EXPECT_EQ(m_owner.m_commands, std::vector<UINT>{42798});
    EXPECT_EQ(Text(), "he");
}

TEST_F(QuickText, AMouseButtonOrTheFocusLeavingClosesThePopupWithoutAPhrase)
{
    Type("he");
    AltShift(VK_END);
    MSG click{m_ter.GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0};
    m_ter.PreTranslateMessage(&click);
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(Text(), "he");
    // Opens the pop-up again to try the second way of closing it. The same two letters still serve
    // as the prefix, since the click inserted nothing.
    AltShift(VK_END);
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    m_ter.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(Text(), "he");
}

TEST_F(QuickText, TheOwnerHearsEveryKeyAndMayTakeIt)
{
    // The low word of the flags is the repeat count and is dropped; the owner gets the high word,
    // so 0x001E0001 arrives as 0x001E.
    EXPECT_FALSE(KeyDown('A', 0x001E0001));
    ASSERT_EQ(m_owner.m_notified.size(), 1u);
    EXPECT_EQ(m_owner.m_notified[0].code, 42801u);
    EXPECT_EQ(m_owner.m_notified[0].key, static_cast<UINT>('A'));
    EXPECT_EQ(m_owner.m_notified[0].flags, 0x001Eu);
    m_owner.m_nAnswer = 1;
    EXPECT_TRUE(KeyDown(VK_RETURN));
}

TEST_F(QuickText, WithoutTheServerTheUserIsToldOnce)
{
    // Takes away the class that setup registered, so creating the manager fails. Two attempts must
    // still give one message only.
    UnregisterComClass(CLSID_SnippetsMgr);
    Type("he");
    AltShift(VK_END);
    AltShift(VK_END);
    EXPECT_EQ(Text(), "he");
    auto records = m_prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Unable to initialize Snippets component!");
    EXPECT_EQ(records[0].caption, "Quillbox 11");
    EXPECT_EQ(records[0].type, static_cast<UINT>(MB_OK));
}

TEST_F(QuickText, AManagerWithoutTheInterfaceDoesNothing)
{
    m_manager.m_bHasInterface = false;
    Type("he");
    AltShift(VK_END);
    // The object was created, but its missing interface is passed over silently, unlike a missing
    // class, which brings up the message.
    EXPECT_EQ(m_nCreated, 1);
    EXPECT_EQ(Text(), "he");
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

TEST_F(QuickText, ALoanEndsTheConnection)
{
    Type("he");
    AltShift(VK_END);
    ASSERT_NE(m_manager.m_pSink, nullptr);
    // Initialize must both unadvise the sink and release the references it took, or the manager
    // would go on calling an editor that has let go of it.
    m_ter.Initialize();
    EXPECT_EQ(m_manager.m_pSink, nullptr);
    EXPECT_EQ(m_manager.m_nRefs, 0u);
}

// One case: the mode, the keys typed and the text that must remain once the refused characters are
// left out.
struct ModeRow {
    const char* name;
    CQBTer::InputFormat mode;
    const char* typed;
    const char* kept;
};

class InputModes : public QuickText, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(InputModes, RefuseWhatIsNoNumberOfTheirKind)
{
    m_ter.SetInputFormat(GetParam().mode);
    Type(GetParam().typed);
    EXPECT_EQ(Text(), GetParam().kept);
}

// Refusal drops a single character and typing goes on: in "1.2.3" the second point is lost but the
// 3 still follows, giving 1.23. The row names become the test names, so they have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, InputModes,
    ::testing::Values(ModeRow{"NumberRefusesALetter", CQBTer::NumberField, "1a", "1"},
                      ModeRow{"NumberTakesSixteenDecimals", CQBTer::NumberField, "-12.0000000000000001",
                              "-12.0000000000000001"},
                      ModeRow{"NumberRefusesASecondPoint", CQBTer::NumberField, "1.2.3", "1.23"},
                      ModeRow{"CurrencyRefusesAThirdDecimal", CQBTer::CurrencyField, "1.234", "1.23"},
                      ModeRow{"CurrencyRefusesASeventeenthDigit", CQBTer::CurrencyField, "12345678901234567",
                              "1234567890123456"},
                      ModeRow{"FreeTextTakesAll", CQBTer::FreeText, "1a", "1a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickText, BackspaceIsNeverRefusedAndEnterMakesNoLineInTheModes)
{
    for (CQBTer::InputFormat mode : {CQBTer::NumberField, CQBTer::CurrencyField}) {
        // Both modes share one editor, so the text left by the first round is removed before the
        // second.
        m_ter.DeleteContents();
        m_ter.SetInputFormat(mode);
        Type("12");
        Press(VK_BACK, 8);
        EXPECT_EQ(Text(), "1");
        Press(VK_RETURN, 13);
        EXPECT_EQ(m_ter.GetLineCount(), 1);
        EXPECT_EQ(Text(), "1");
    }
    m_ter.SetInputFormat(CQBTer::FreeText);
    // The same key in free text makes a second line, which shows that it was the mode that held it
    // back before.
    Press(VK_RETURN, 13);
    EXPECT_EQ(m_ter.GetLineCount(), 2);
}

}  // namespace

// The same paths with the snippets server itself in the class table: its
// pop-up is a window under the caret, and its close arrives through the loop.
class QuickTextServer : public QuickText {
protected:
    // The base setup registers the double first, so the server's classes must be registered after
    // it to take its place for the same class id.
    void SetUp() override
    {
        QuickText::SetUp();
        RegisterSnippetsClasses();
    }
    // Null as long as the wrapper has no manager or the manager has no interface, so callers check
    // the handle before using it.
    HWND Popup()
    {
        CSnipperMgr* manager = m_ter.GetSnippetsMgrPtr();
        return manager && manager->HasInterface() ? manager->GetHwnd() : nullptr;
    }
};

TEST_F(QuickTextServer, ThePopupOpensUnderTheCaretAndDownEnterInsertsTheRest)
{
    Type("say he");
    AltShift(VK_END);
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    // Kept from before the close, so the test can later check that this very window has been
    // destroyed.
    const HWND popup = Popup();
    ASSERT_TRUE(IsWindow(popup));
    POINT caret{};
    int height = 0;
    ASSERT_TRUE(m_ter.GetCaretPoint(caret, height));
    m_ter.ClientToScreen(&caret);
    RECT placed{};
    CWnd::FromHandlePermanent(popup)->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, caret.x);
    EXPECT_EQ(placed.top, caret.y + height);
    EXPECT_EQ(m_nCreated, 0);   // the server, not the double
    EXPECT_TRUE(KeyDown(VK_DOWN));
    EXPECT_TRUE(KeyDown(VK_RETURN));
    // The pop-up's end is checked only after the waiting messages have been handled, because its
    // closing is reported through them.
    wintypes::PumpMessages();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(Text(), "say help");
    EXPECT_EQ(m_ter.GetCurPos(), 8);
}

TEST_F(QuickTextServer, ASinglePhraseGoesInAtOnceAndEscapeClosesThePopup)
{
    Type("say wo");
    AltShift(VK_END);
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    // The prefix "wo" matches World regardless of case, and only "rld" is added to it.
    EXPECT_EQ(Text(), "say world");   // the typed letters stay as typed
    Type(" he");
    AltShift(VK_END);
    ASSERT_TRUE(m_ter.SnippetsDlgActive());
    m_ter.SendMessage(WM_CHAR, 27, 1);
    // Escape takes effect on the server's window through messages too, so the state is read after
    // pumping them.
    wintypes::PumpMessages();
    EXPECT_FALSE(m_ter.SnippetsDlgActive());
    EXPECT_EQ(Text(), "say world he");
    EXPECT_TRUE(m_owner.m_commands.empty());
}
