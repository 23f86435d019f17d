/*
 * Checks a CAddressEdit, an edit field whose recipients are links, from outside: how its content
 * reads as address-list text, how such text is written into it, and which deliveries its context
 * menu offers. The fixture gives the line a document to draw deliveries from and a presenter that
 * records menus instead of showing them. Menu tests first call EnableMenu and BuildContextMenu,
 * then ask for command states or run commands by the identifiers of that opening. Random lists are
 * cross-checked with Python's email.utils, and stored corpus files are replayed through the
 * exercise function of the fuzz target.
 */
#include "itempanes/AddressEdit.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "fuzz/addressline_exercise.h"
#include "plaintools/EMailUtils.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/menu.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string MenuText(HMENU menu, int position)
{
    // Zeroed first, so a failed call gives an empty string. Texts beyond 255 characters come back
    // cut.
    char buffer[256] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

// Takes the place of the real popup, so a test can open the menu without waiting for a user. The
// item count is taken during the call, so the menu handle need not outlive it.
class CRecordingPresenter : public CPopupMenuPresenter {
public:
    void ShowPopupMenu(HMENU menu, POINT, CQBXMenuOwner*, CWnd* target) override
    {
        m_nShown++;
        m_nItems = ::GetMenuItemCount(menu);
        m_pTarget = target;
    }
    int m_nShown = 0;
    int m_nItems = 0;
    CWnd* m_pTarget = nullptr;
};

// The line gets pointers to the document and the presenter, so both are declared before it:
// members are built in that order and destroyed in reverse, and the line goes first.
class AddressEditTest : public ::testing::Test {
protected:
    AddressEditTest() : m_line(&m_doc, &m_presenter) { m_doc.SetDeletionMgr(std::make_unique<CDeletionMgr>()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, 0, "", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(m_line.Create(ES_MULTILINE, RECT{0, 0, 300, 60}, &m_parent, 446));
        // Set before any text arrives, so that the link counts expected below come from AppendLink
        // and SetAddressText, not from addresses being recognised as they are typed.
        m_line.SetNoUrlDetect(true);
    }
    void TearDown() override
    {
        // The child window goes before its parent.
        m_line.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // With inBook false the delivery is kept out of the address book, so the menu offers it only
    // while its address stands in the line.
    CDeliveryNode* AddDelivery(const std::string& name, const std::string& address, bool inBook = true)
    {
        auto* delivery = dynamic_cast<CDeliveryNode*>(m_doc.CreateNode(NT_DELIVERY, false));
        m_doc.GetRootElement()->AddNode(delivery);
        delivery->SetName(name.c_str());
        delivery->SetDefaultAddress(address.c_str());
        delivery->SetIncludeToAB(inBook);
        return delivery;
    }
    // The command of a delivery in the menu of this opening; 0 when absent.
    UINT CommandOf(const CNode* delivery)
    {
        CAddressEditRCM& menu = m_line.GetRecipientMenu();
        // Identifiers follow menu positions: "Edit recipient..." takes ID_FIRST when offered and
        // moves the deliveries up by one. The second delivery is then ID_FIRST + 2, otherwise
        // ID_FIRST + 1. The result holds only until the menu is built again.
        UINT id = CAddressEditRCM::ID_FIRST + (menu.IsEditOffered() ? 1 : 0);
        for (const auto& [node, entry] : menu.GetOffered()) {
            if (node == delivery)
                return id;
            ++id;
        }
        return 0;
    }
    CommandState Update(UINT id)
    {
        CCmdUI cmdUI;
        cmdUI.Reset(id);
        // Asks the line itself for the state, so tick and enabling come from its own update
        // handling and not from the built menu.
        cmdUI.DoUpdate(&m_line, FALSE);
        return cmdUI.GetState();
    }
    // Calls the handler directly instead of posting a message, so the line's text has already
    // changed when this returns.
    void Command(UINT id) { m_line.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    CQBX m_doc;
    CRecordingPresenter m_presenter;
    CWnd m_parent;
    CAddressEdit m_line;
};

// A line as the user left it: plain text typed and links, in order.
struct Piece {
    // Chooses AppendLink or AppendText; for typed text the target is not used.
    bool link;
    const char* text;     // typed text, or the link's visible text
    const char* target;   // the link's address
};

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<Piece> pieces;
    const char* expected;
};

class AddressLineReads : public AddressEditTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AddressLineReads, AsAnAddressListText)
{
    for (const Piece& p : GetParam().pieces) {
        if (p.link)
            m_line.AppendLink(p.text, p.target);
        else
            m_line.AppendText(p.text);
    }
    EXPECT_EQ(m_line.GetAddressText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AddressLineReads,
    ::testing::Values(
        ReadCase{"typedAddressOnly", {{false, "ann@example.org", ""}}, "ann@example.org"},
        ReadCase{"namedLink", {{true, "Ann Lee", "ann@example.org"}}, "\"Ann Lee\" <ann@example.org>"},
        ReadCase{"linkShowingItsAddress", {{true, "ann@example.org", "ann@example.org"}}, "ann@example.org"},
        ReadCase{"textTypedBeforeALinkJoinsItsName",
                 {{false, "Dr. ", ""}, {true, "Ann", "ann@example.org"}},
                 "\"Dr. Ann\" <ann@example.org>"},
        ReadCase{"quotesAndBracketsTypedBeforeALinkAreDropped",
                 {{false, "\"Lee\" <", ""}, {true, "ann@example.org", "ann@example.org"}, {false, ">", ""}},
                 "\"Lee\" <ann@example.org>"},
        ReadCase{"trailingCommaDropped", {{true, "Ann", "ann@example.org"}, {false, ", ", ""}},
                 "\"Ann\" <ann@example.org>"},
        ReadCase{"trailingSemicolonDropped", {{true, "Ann", "ann@example.org"}, {false, ";", ""}},
                 "\"Ann\" <ann@example.org>"},
        ReadCase{"twoLinks",
                 {{true, "Ann", "ann@example.org"}, {false, ", ", ""}, {true, "bob@example.org", "bob@example.org"}},
                 "\"Ann\" <ann@example.org>, bob@example.org"},
        ReadCase{"textTypedAfterTheLastLink",
                 {{true, "Ann", "ann@example.org"}, {false, ", carl@example.org ;, ", ""}},
                 "\"Ann\" <ann@example.org>, carl@example.org"},
        ReadCase{"separatorTypedTwice",
                 {{true, "Ann", "ann@example.org"}, {false, ", ,carl@example.org", ""}},
                 "\"Ann\" <ann@example.org>,carl@example.org"},
        ReadCase{"nameWithQuotes", {{true, "Ann \"Nan\" Lee", "ann@example.org"}},
                 "\"Ann \\\"Nan\\\" Lee\" <ann@example.org>"},
        ReadCase{"blanksOnly", {{false, "  \t ", ""}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddressEditTest, WritingTheTextItReadsRewritesNothing)
{
    m_line.SetAddressText("ann@example.org");
    ASSERT_EQ(m_line.CountLinks(), 1);
    ASSERT_EQ(m_line.GetAddressText(), "ann@example.org");
    // The revision is compared rather than the text, since a rewrite with equal text would
    // otherwise go unnoticed.
    const std::uint64_t revision = m_line.GetEngine().GetRevision();
    m_line.SetAddressText("ann@example.org");
    EXPECT_EQ(m_line.GetEngine().GetRevision(), revision);
}

TEST_F(AddressEditTest, ATypedAddressBecomesALinkWhenTheTextDiffers)
{
    m_line.AppendText("ann@example.org");
    // Equal to what the line already reads as, so nothing is rewritten and the typed address stays
    // plain text.
    m_line.SetAddressText("ann@example.org");
    EXPECT_EQ(m_line.CountLinks(), 0);
    // The leading comma makes the string differ from the line's reading, which forces the rewrite.
    // The comma itself is then dropped, and the caret ends up behind the text.
    m_line.SetAddressText(", ann@example.org");
    EXPECT_EQ(m_line.CountLinks(), 1);
    EXPECT_EQ(m_line.GetAddressText(), "ann@example.org");
    long a = 0, b = 0;
    m_line.GetSel(a, b);
    EXPECT_EQ(a, m_line.GetTextLength());
    EXPECT_EQ(b, m_line.GetTextLength());
}

TEST_F(AddressEditTest, TheOwnersTextGoesThroughTheAddressForm)
{
    // Going through the base class reference shows that an owner who knows only a rich edit field
    // still gets links written and address text read.
    CRichEditWnd& field = m_line;
    field.SetText("\"Ann Lee\" <ann@example.org>, bob@example.org");
    EXPECT_EQ(m_line.CountLinks(), 2);
    std::string text;
    field.GetText(text);
    EXPECT_EQ(text, "\"Ann Lee\" <ann@example.org>, bob@example.org");
}

// Random names with commas, quotes, accents and blanks, and addresses: what
// the line gives back reads, for Python's email.utils, as what was written.
TEST_F(AddressEditTest, RandomListsReadBackAsPythonReadsThem)
{
    // Chosen to need quoting: a bare comma would split the entry, "(x)" would read as a comment,
    // and inner quotes must be escaped. None holds a tab or "|", which separate the fields in the
    // output compared below.
    const std::vector<std::string> nameParts = {"Ann",  "Lee,",     "O'Hara", "\"Nan\"", "Zo\xC3\xAB",
                                                "Caf\xC3\xA9", "J\xC3\xBCrgen", "(x)",    "a;b",    "Dr."};
    const std::vector<std::string> users = {"ann", "bob.lee", "z+tag", "o'hara", "x_y"};
    const std::vector<std::string> domains = {"example.org", "mail.example.com", "xn--caf-dma.example"};
    // The fixed seed lets a failing list come up again on the next run.
    std::mt19937 random(66);
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    std::vector<std::string> written, read;
    for (int n = 0; n < 30; ++n) {
        std::vector<std::pair<std::string, std::string>> list;
        std::string text;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            std::string name;
            // None to two words; with none the name is empty and the entry is a bare address.
            const int words = static_cast<int>(random() % 3);
            for (int w = 0; w < words; ++w)
                name += (w ? " " : "") + nameParts[random() % nameParts.size()];
            const std::string address = users[random() % users.size()] + std::to_string(n) + "." +
                                        std::to_string(i) + "@" + domains[random() % domains.size()];
            std::string reference;
            CreateEMailReference(address.c_str(), name.c_str(), reference);
            text += (i ? ", " : "") + reference;
            list.emplace_back(name, address);
        }
        m_line.SetAddressText(text);
        lists.push_back(list);
        written.push_back(text);
        read.push_back(m_line.GetAddressText());
    }
    // One process reads all thirty lists, one argument each, and prints a line per list: name,
    // tab, address, with "|" between entries.
    std::vector<std::string> argv = {QBX_PYTHON3, "-c",
                                     "import sys\n"
                                     "from email.utils import getaddresses\n"
                                     "for text in sys.argv[1:]:\n"
                                     "    print('|'.join(n + '\\t' + a for n, a in getaddresses([text])))\n"};
    argv.insert(argv.end(), read.begin(), read.end());
    std::string output;
    ASSERT_EQ(testsupport::RunProcess(argv, &output), 0) << output;
    const std::vector<std::string> lines = testsupport::SplitLines(output);
    // Guards the indexing below; extra lines at the end are tolerated.
    ASSERT_GE(lines.size(), lists.size());
    for (std::size_t n = 0; n < lists.size(); ++n) {
        std::string expected;
        for (std::size_t i = 0; i < lists[n].size(); ++i)
            expected += (i ? "|" : "") + lists[n][i].first + "\t" + lists[n][i].second;
        EXPECT_EQ(lines[n], expected) << "written: " << written[n] << "\nread: " << read[n];
    }
}

// ---- the recipient menu ----

TEST_F(AddressEditTest, TheMenuTicksTheDeliveriesInTheLineAndOffersOnlyBookedOnesBesides)
{
    CDeliveryNode* ann = AddDelivery("Ann Lee", "ann@example.org");
    CDeliveryNode* bob = AddDelivery("Bob Day", "bob@example.org");
    CDeliveryNode* carl = AddDelivery("Carl Fox", "carl@example.org", false);
    // Booked, but without a usable address, so she is not offered. Egon is neither booked nor in
    // the line, which leaves three of the five deliveries.
    AddDelivery("Dora Hill", "no address", true);
    AddDelivery("Egon Ray", "egon@example.org", false);
    m_line.EnableMenu(true);
    m_line.SetAddressText("carl@example.org");
    CMenu menu;
    ASSERT_TRUE(m_line.BuildContextMenu(menu));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(Update(CommandOf(carl)).check, 1);
    EXPECT_EQ(Update(CommandOf(ann)).check, 0);
    EXPECT_TRUE(Update(CommandOf(ann)).enabled);
    // The three entries take ID_FIRST to ID_FIRST + 2, so this is the first identifier without a
    // delivery.
    EXPECT_FALSE(Update(CAddressEditRCM::ID_FIRST + 3).enabled);

    // Choosing an unticked delivery adds it by name, the line sorted by address.
    Command(CommandOf(bob));
    // Every address a delivery has alone gets that delivery's name.
    EXPECT_EQ(m_line.GetAddressText(), "\"Bob Day\" <bob@example.org>, \"Carl Fox\" <carl@example.org>");
    // The menu is not rebuilt between commands, so the identifiers of the one opening must stay
    // valid while the line changes.
    Command(CommandOf(ann));
    EXPECT_EQ(m_line.GetAddressText(),
              "\"Ann Lee\" <ann@example.org>, \"Bob Day\" <bob@example.org>, \"Carl Fox\" <carl@example.org>");
    EXPECT_EQ(m_line.CountLinks(), 3);
    // A ticked one goes.
    Command(CommandOf(bob));
    EXPECT_EQ(m_line.GetAddressText(), "\"Ann Lee\" <ann@example.org>, \"Carl Fox\" <carl@example.org>");
}

TEST_F(AddressEditTest, ASelectedLinkPutsEditRecipientFirst)
{
    AddDelivery("Ann Lee", "ann@example.org");
    m_line.EnableMenu(true);
    m_line.SetAddressText("\"Ann Lee\" <ann@example.org>");
    m_line.SetSel(0, -1);
    CMenu menu;
    ASSERT_TRUE(m_line.BuildContextMenu(menu));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), CAddressEditRCM::ID_FIRST);
    EXPECT_EQ(MenuText(menu, 0), "Edit recipient...");
    EXPECT_EQ(menu.GetMenuItemID(1), CAddressEditRCM::ID_FIRST + 1);
    EXPECT_EQ(MenuText(menu, 1), "\"Ann Lee\" <ann@example.org>");
    EXPECT_EQ(Update(CAddressEditRCM::ID_FIRST + 1).check, 1);

    // With only a caret at the end no link is selected: the edit entry goes, and Ann's entry moves
    // from ID_FIRST + 1 to ID_FIRST.
    m_line.SetSel(m_line.GetTextLength(), m_line.GetTextLength());
    CMenu plain;
    ASSERT_TRUE(m_line.BuildContextMenu(plain));
    EXPECT_EQ(plain.GetMenuItemCount(), 1);
    EXPECT_EQ(plain.GetMenuItemID(0), CAddressEditRCM::ID_FIRST);
}

TEST_F(AddressEditTest, TheMenuHoldsFiftyEntriesAtMost)
{
    for (int i = 0; i < 60; ++i)
        AddDelivery("Person " + std::to_string(i), "p" + std::to_string(i) + "@example.org");
    m_line.EnableMenu(true);
    CMenu menu;
    ASSERT_TRUE(m_line.BuildContextMenu(menu));
    EXPECT_EQ(menu.GetMenuItemCount(), 50);
    // Position 49 carrying ID_LAST shows that the limit of fifty uses up the identifier range
    // exactly.
    EXPECT_EQ(menu.GetMenuItemID(49), CAddressEditRCM::ID_LAST);

    m_line.SetAddressText("\"Person 1\" <p1@example.org>");
    m_line.SetSel(0, -1);
    CMenu withEdit;
    ASSERT_TRUE(m_line.BuildContextMenu(withEdit));
    // The edit entry counts towards the fifty, so one delivery fewer fits.
    EXPECT_EQ(withEdit.GetMenuItemCount(), 50);
    EXPECT_EQ(MenuText(withEdit, 0), "Edit recipient...");
}

TEST_F(AddressEditTest, WithTheSwitchOffNoMenuIsShown)
{
    AddDelivery("Ann Lee", "ann@example.org");
    CMenu menu;
    EXPECT_FALSE(m_line.BuildContextMenu(menu));
    // The switch must also hold on this path, where the presenter would otherwise be called.
    m_line.ShowContextMenu(POINT{10, 10});
    EXPECT_EQ(m_presenter.m_nShown, 0);
    m_line.EnableMenu(true);
    m_line.ShowContextMenu(POINT{10, 10});
    EXPECT_EQ(m_presenter.m_nShown, 1);
    EXPECT_EQ(m_presenter.m_nItems, 1);
    EXPECT_EQ(m_presenter.m_pTarget, &m_line);
}

// ---- the fuzz target's corpus ----

constexpr const char* kCorpusTargets[] = {"addressline"};

class AddressLineCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(AddressLineCorpus, ReadsCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    // The length is passed along, so input with zero bytes is not cut short.
    EXPECT_TRUE(ExerciseAddressLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The files are listed when the tests are registered, and each becomes a test of its own, so a
// failure names its file.
INSTANTIATE_TEST_SUITE_P(Seeds, AddressLineCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets)),
                         testsupport::CorpusFileName());

}  // namespace
