// Address splitting checked against Python's email.utils: the addresses of
// header texts as messages, deliveries and address lists find them, where
// they agree with getaddresses and where the program's own rule differs;
// the names a delivery is given; and the header form of a delivery read
// back by parseaddr.
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/StringUtils.h"

#include "corestore/tests/support/ModelFixture.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Python's answer for each text, one line per text: the addresses (empty
// ones left out) separated by a tab; for parseaddr "name<TAB>address".
std::vector<std::string> Python(const char* pScript, const std::vector<std::string>& texts)
{
    // The texts travel in a file, one per line, so a text must not hold a line break itself: it
    // would count as two lines and shift every later answer against its text.
    const std::string folder = testsupport::MakeTempFolder("python");
    std::string joined;
    for (const std::string& text : texts)
        joined += text + '\n';
    testsupport::WriteFile(folder + "/in.txt", joined);
    std::string output;
    int rc = testsupport::RunProcess({QBX_PYTHON3, "-c", pScript, folder + "/in.txt"}, &output);
    // A failed run is only noted here, since a function that returns a value cannot use ASSERT.
    // The callers therefore assert that there are as many answers as texts before they index the
    // result.
    EXPECT_EQ(rc, 0) << output;
    return testsupport::SplitLines(output);
}

// Each line goes to getaddresses in a list of its own, so the texts cannot affect each other. The
// slice [:-1] drops the empty piece after the last line break. A text without addresses still
// prints an empty line, which keeps answers and texts in step.
constexpr char kGetAddresses[] =
    "import sys\n"
    "from email.utils import getaddresses\n"
    "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
    "    print('\\t'.join(a for n, a in getaddresses([line]) if a))\n";

// The tab is printed even when the name is empty, so a bare address comes back as a tab followed
// by the address.
constexpr char kParseAddr[] =
    "import sys\n"
    "from email.utils import parseaddr\n"
    "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
    "    print('%s\\t%s' % parseaddr(line))\n";

// Builds the same tab-separated form that the script prints, so that a whole list can be compared
// with one line of Python's output.
std::string Joined(const std::vector<std::string>& list)
{
    std::string out;
    for (const std::string& text : list)
        out += (out.empty() ? "" : "\t") + text;
    return out;
}

// A null ownRule demands Python's answer. Any other value is the expected list in the
// tab-separated form of Joined, and the row must then also differ from Python.
struct HeaderRow {
    const char* name;
    const char* text;
    // The program's own rule gives another answer than Python; what it gives.
    const char* ownRule;
};

const HeaderRow kHeaderRows[] = {
    {"bareAddress", "ann@example.com", nullptr},
    {"displayName", "Ann Lee <ann@example.com>", nullptr},
    {"quotedCommaDoesNotSplit", "\"Lee, Ann\" <ann@example.com>, bob@example.com", nullptr},
    {"twoAddresses", "ann@example.com, bob@example.com", nullptr},
    {"quotedSemicolon", "\"Smith; Jr\" <s@example.com>", nullptr},
    {"bracketsOnly", "<ann@example.com>", nullptr},
    {"nameAgainstBracket", "Ann<ann@example.com>", nullptr},
    {"quotedName", "\"Ann\" <ann@example.com>", nullptr},
    {"unquotedCommaSplits", "Lee, Ann <ann@example.com>", nullptr},
    {"nonAscii", "\"Caf\xC3\xA9 Owner\" <cafe@example.com>, \"\xC3\x9C\" <u@example.com>", nullptr},
    {"trailingSeparator", "ann@example.com, ", nullptr},
    {"semicolonSeparates", "ann@example.com; bob@example.com", "ann@example.com\tbob@example.com"},
    {"emptyPiecesAreSkipped", ",,ann@example.com", "ann@example.com"},
    {"apostropheOpensAQuote", "Ann O'Hara <ann@example.com>, bob@example.com", "bob@example.com"},
    {"commentIsTheLastWord", "Ann Lee <ann@example.com> (work)", "(work)"},
};

class MailAddresses : public testsupport::ModelTest {};

TEST_F(MailAddresses, GetAddressesAgreesWithPythonsGetaddressesExceptOnTheOwnRulesRows)
{
    std::vector<std::string> texts;
    for (const HeaderRow& row : kHeaderRows)
        texts.push_back(row.text);
    const std::vector<std::string> python = Python(kGetAddresses, texts);
    ASSERT_EQ(python.size(), texts.size());
    // One message serves all rows. It comes from Make and is never added to the tree, so the test
    // deletes it itself at the end.
    auto* pMail = static_cast<CEmailNode*>(Make(NT_EMAIL));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const HeaderRow& row = kHeaderRows[i];
        pMail->SetTo(row.text);
        std::vector<std::string> ours;
        pMail->GetAddresses(ours, true);
        if (row.ownRule) {
            // Checking the difference as well keeps the table honest: a row on which both sides
            // come to agree fails here and has to lose its ownRule.
            EXPECT_NE(Joined(ours), python[i]) << row.name << ": no longer the program's own rule";
            EXPECT_EQ(Joined(ours), row.ownRule) << row.name;
        } else {
            EXPECT_EQ(Joined(ours), python[i]) << row.name;
        }
    }
    m_Doc.DeleteNodeRaw(pMail, false, true);
}

TEST_F(MailAddresses, FillFromTakesTheAddressesPythonFindsOnceEach)
{
    const std::vector<std::string> texts = {"\"Lee, Ann\" <ann@example.com>, bob@example.com",
                                            "Ann Lee <ann@example.com>, ANN <ann@example.com>, carol@example.com",
                                            "\"\xC3\x9C\" <u@example.com>"};
    const std::vector<std::string> python = Python(kGetAddresses, texts);
    ASSERT_EQ(python.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        CDeliveryItemList list;
        list.FillFrom(texts[i], m_Doc.GetDeliveries());
        std::set<std::string> ours;
        for (const auto& pItem : list)
            ours.insert(pItem->GetEmail());
        std::set<std::string> theirs;
        for (const std::string& address : testsupport::SplitLines(python[i] + "\n")) {
            std::size_t start = 0;
            while (start <= address.size()) {
                std::size_t end = address.find('\t', start);
                theirs.insert(address.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        EXPECT_EQ(ours, theirs) << texts[i];
        // The set above hides repeats, so only this comparison of sizes shows an address that was
        // entered twice in the list.
        EXPECT_EQ(list.size(), ours.size()) << "one entry per address";
    }
}

// The entry is stored in the delivery as it stands, and the address is what is then looked up. The
// found column is the program's answer, which may be false although Python finds the address.
struct EntryRow {
    const char* name;
    const char* entry;
    const char* address;
    bool found;
};

class MailAddressEntries : public MailAddresses, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(MailAddressEntries, FindAddressFindsPythonsAddressWhenOnlyTheEndsOfTheEntryAreMarks)
{
    const std::vector<std::string> python = Python(kGetAddresses, {GetParam().entry});
    ASSERT_EQ(python.size(), 1u);
    // Python's strict parser gives nothing for an entry that ends with ";".
    if (!python[0].empty()) {
        EXPECT_TRUE(EqualsNoCase(python[0], GetParam().address)) << python[0];
    }
    auto* pDelivery = static_cast<CDeliveryNode*>(Add(m_Doc.GetRootElement(), NT_DELIVERY));
    pDelivery->AddAddress(GetParam().entry);
    EXPECT_EQ(pDelivery->ContainAddress(GetParam().address), GetParam().found);
}

// The lambda turns the row's name into the test's name, so names must be unique and consist of
// letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Entries, MailAddressEntries,
                         ::testing::Values(EntryRow {"bare", "ann@example.com", "ann@example.com", true},
                                           EntryRow {"bracketsAndSemicolon", "<ann@example.com>;", "ann@example.com", true},
                                           EntryRow {"doubleQuotes", "\"ann@example.com\"", "ann@example.com", true},
                                           EntryRow {"otherCase", "<ANN@Example.COM>", "ann@example.com", true},
                                           EntryRow {"displayNameIsTheOwnRule", "Ann <ann@example.com>",
                                                     "ann@example.com", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailAddresses, ParseFromFieldGivesThePartsOfTheNameForms)
{
    struct Form {
        const char* field;
        const char* first;
        const char* second;
        const char* address;
    };
    // A comma, quoted or not, means that the last name comes first. A middle name is dropped, and
    // an address without a name leaves both name parts empty.
    const Form forms[] = {{"Ann Lee <ann@example.com>", "Ann", "Lee", "ann@example.com"},
                          {"Lee, Ann <ann@example.com>", "Ann", "Lee", "ann@example.com"},
                          {"\"Lee, Ann\" <ann@example.com>", "Ann", "Lee", "ann@example.com"},
                          {"Ann Mary Lee <ann@example.com>", "Ann", "Lee", "ann@example.com"},
                          {"Ann <ann@example.com>", "Ann", "", "ann@example.com"},
                          {"  ann@example.com  ", "", "", "ann@example.com"},
                          {"", "", "", ""}};
    for (const Form& form : forms) {
        // The outputs start as "x" so that a part the function left unwritten would show up, above
        // all in the rows that expect empty texts.
        std::string first = "x", second = "x", address = "x";
        CMessage::ParseFromField(form.field, first, second, address);
        EXPECT_EQ(first, form.first) << form.field;
        EXPECT_EQ(second, form.second) << form.field;
        EXPECT_EQ(address, form.address) << form.field;
    }
}

TEST_F(MailAddresses, PythonsParseaddrReadsTheHeaderFormOfADeliveryBack)
{
    struct Contact {
        const char* fullName;
        const char* address;
        const char* name;   // what parseaddr must give
    };
    // The blank after \xAB ends the hex escape. A hex digit directly after such an escape would be
    // read as part of it, so take care when changing these names.
    const Contact contacts[] = {{"Dr. Ann Lee", "ann@example.com", "Dr. Ann Lee"},
                                {"Ann Lee", "Ann Lee <ann@example.com>", "Ann Lee"},
                                {"Lee, Ann", "ann@example.com", "Ann Lee"},
                                {"Prof. O'Hara, Sean", "sean@example.com", "Prof. Sean OHara"},
                                {"Zo\xC3\xAB Caf\xC3\xA9", "zoe@example.com", "Zo\xC3\xAB Caf\xC3\xA9"},
                                {"", "nobody@example.com", ""}};
    std::vector<std::string> headers;
    for (const Contact& contact : contacts) {
        // Each delivery is added to the document, which keeps it, so nothing is deleted here. The
        // header is read only after both name and address are set, because it is built from the
        // two.
        auto* pDelivery = static_cast<CDeliveryNode*>(Add(m_Doc.GetRootElement(), NT_DELIVERY));
        pDelivery->SetName(contact.fullName);
        pDelivery->SetDefaultAddress(contact.address);
        headers.push_back(pDelivery->GetDefaultAddressWithName());
    }
    const std::vector<std::string> python = Python(kParseAddr, headers);
    ASSERT_EQ(python.size(), headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string expected = std::string(contacts[i].name) + "\t" +
                                     GetMailAddress(contacts[i].address);
        EXPECT_EQ(python[i], expected) << headers[i];
    }
}

}  // namespace
