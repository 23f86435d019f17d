// Links at the caret (fields and addresses in plain text), clicked links
// through the opener seam for web and mail addresses only, and the
// edit-hyperlink dialog's refusals, modes and Browse.
#include "itempanes/EditHyperlinkDlg.h"
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "platform/ter/ter.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// Runs the link code of an editor control and the edit-hyperlink dialog with no person at the
// screen. The first tests load text into a fresh CQBTer, place the caret or a selection and
// compare what GetCurrentHyperlink returns; the click tests hand a raw record to OnHyperlinkClick
// and read what the recording opener received. The dialog tests queue a script on the headless
// prompt before DoModal, and the script fills the boxes and gives the answer while the dialog is
// shown. The parameterised suites take their cases from row tables, so a new case is usually one
// more row.
class Hyperlinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 3)); }
    CQBTer m_ter;
};

TEST_F(Hyperlinks, TheCaretInAFieldGivesItsAddressAndShownTextApart)
{
    Load(m_ter, "{\\rtf1\\ansi go {\\field{\\*\\fldinst HYPERLINK \"http://example.org/a\"}{\\fldrslt click "
                "here}} now}");
    // In the shown text "go click here now" the field result starts at 3, so 6 lies inside
    // "click".
    m_ter.SetCurPos(6);
    std::string address, text;
    ASSERT_TRUE(m_ter.GetCurrentHyperlink(address, text));
    EXPECT_EQ(address, "http://example.org/a");
    EXPECT_EQ(text, "click here");
    // Reading a field leaves the selection empty, whereas a plain address gets selected by the
    // same call (see PlainAddresses).
    EXPECT_EQ(m_ter.GetSelectedText(), "");
}

struct PlainRow {
    const char* name;
    const char* text;
    long selFrom, selTo;   // -1: the caret at selFrom without a selection
    bool found;
    const char* address;
};

class PlainAddresses : public Hyperlinks, public ::testing::WithParamInterface<PlainRow> {};

TEST_P(PlainAddresses, AreSelectedAndReturnedAsBothValues)
{
    const PlainRow& row = GetParam();
    Load(m_ter, row.text);
    if (row.selTo < 0)
        m_ter.SetCurPos(row.selFrom);
    else
        m_ter.SelectText(row.selFrom, row.selTo, FALSE);
    // The outputs start with a value that no row expects, so a call that reports success without
    // filling them fails the comparison.
    std::string address = "unset", text = "unset";
    EXPECT_EQ(m_ter.GetCurrentHyperlink(address, text), row.found);
    // For rows without a link only the return value is checked; what the call leaves in the two
    // strings is not fixed here.
    if (row.found) {
        EXPECT_EQ(address, row.address);
        EXPECT_EQ(text, row.address);
        EXPECT_EQ(m_ter.GetSelectedText(), row.address);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlainAddresses,
    ::testing::Values(
        PlainRow{"CaretInAWebAddress", "see www.example.org/x today", 10, -1, true, "www.example.org/x"},
        PlainRow{"CaretRightAfterAnAddress", "at http://example.org, then", 21, -1, true, "http://example.org"},
        PlainRow{"SelectionBeforeAMailAddress", "write to bob@example.com.", 6, 12, true, "bob@example.com"},
        PlainRow{"SelectionOverTwoLines", "www.example.org\nmore", 2, 18, false, ""},
        PlainRow{"CaretInAPlainWord", "nothing here", 3, -1, false, ""},
        PlainRow{"ASchemeAlone", "just http:// here", 7, -1, false, ""},
        PlainRow{"AnAtWithoutADomain", "me@home", 2, -1, false, ""},
        PlainRow{"AnAccentedLineBeforeIt", "café mailto:x@y.org", 8, -1, true, "mailto:x@y.org"}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor's record of a clicked link: four bytes, then the address.
std::vector<char> ClickRecord(const std::string& address)
{
    // The buffer is filled with zeros and one byte longer than needed for prefix and text, so the
    // copied address ends with a terminator: 20 characters give 4 + 20 + 1 = 25 bytes.
    std::vector<char> record(4 + address.size() + 1, '\0');
    std::memcpy(record.data() + 4, address.c_str(), address.size());
    return record;
}

struct ClickRow {
    const char* name;
    const char* address;
    const char* opened;   // empty: nothing reaches the opener
};

class ClickedLinks : public Hyperlinks, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(ClickedLinks, ReachTheOpenerOnlyForWebAndMailAddresses)
{
    ui::CScopedRecordingOpener opener;
    // The message parameter carries only a raw address into this buffer, so the vector has to stay
    // alive until the click call returns.
    std::vector<char> record = ClickRecord(GetParam().address);
    EXPECT_EQ(m_ter.OnHyperlinkClick(0, reinterpret_cast<LPARAM>(record.data())), 0);
    // The whole list is compared, so an address opened twice fails as well as one wrongly opened
    // or dropped.
    const std::vector<std::string> expected =
        *GetParam().opened ? std::vector<std::string>{GetParam().opened} : std::vector<std::string>{};
    EXPECT_EQ(opener.GetTargets(), expected);
}

// Only http, https and mailto rows expect a target. The HTTPS row shows that the scheme is matched
// without regard to case and that the address is passed on with its capitals. A file address is
// refused even for a plain text document, and so is a path with no scheme.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClickedLinks,
    ::testing::Values(ClickRow{"Http", "http://example.org/a", "http://example.org/a"},
                      ClickRow{"Https", "HTTPS://example.org/", "HTTPS://example.org/"},
                      ClickRow{"Mailto", "mailto:bob@example.com", "mailto:bob@example.com"},
                      ClickRow{"File", "file:///usr/bin/xterm", ""},
                      ClickRow{"FileDocument", "file:///tmp/a.txt", ""},
                      ClickRow{"Script", "javascript:alert(1)", ""},
                      ClickRow{"Path", "/usr/bin/xterm", ""},
                      ClickRow{"DesktopEntry", "evil.desktop", ""},
                      ClickRow{"OtherScheme", "smb://host/share", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hyperlinks, ANullClickRecordIsIgnored)
{
    ui::CScopedRecordingOpener opener;
    EXPECT_EQ(m_ter.OnHyperlinkClick(0, 0), 0);
    EXPECT_TRUE(opener.GetTargets().empty());
}

class HyperlinkDialog : public ::testing::Test {
protected:
    // The script must be queued before DoModal, which runs it. It notes caption and label state
    // before typing, so both show how the dialog opened. It always answers IDOK; an IDCANCEL
    // result in the rows therefore means that the dialog did not accept the OK.
    INT_PTR Run(CEditHyperlinkDlg& dialog, const char* label, const char* address)
    {
        m_prompt.QueueDialogScript([this, label, address](CDialog& shown) {
            m_caption = shown.GetWindowText();
            CWnd* labelBox = shown.GetDlgItem(CEditHyperlinkDlg::kLabelId);
            m_labelEnabled = labelBox && labelBox->IsWindowEnabled();
            shown.SetDlgItemText(CEditHyperlinkDlg::kLabelId, label);
            shown.SetDlgItemText(CEditHyperlinkDlg::kAddressId, address);
            return IDOK;
        });
        return dialog.DoModal();
    }
    // Filters by kind so that other records of the prompt do not disturb an exact comparison of
    // message texts.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& r : m_prompt.GetRecords())
            if (r.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                out.push_back(r.text);
        return out;
    }
    ui::CScopedHeadlessPrompt m_prompt;
    std::string m_caption;
    // Overwritten by each Run, and false too when the label control is not found; the plain run in
    // RecipientModeAndTheLockedLabel expects true and so shows that the control exists.
    bool m_labelEnabled = false;
};

struct DialogRow {
    const char* name;
    bool locked;
    const char* label;
    const char* address;
    INT_PTR result;
    // Empty when no message box may appear; otherwise the exact text of the single one expected.
    const char* message;
};

class HyperlinkDialogRows : public HyperlinkDialog, public ::testing::WithParamInterface<DialogRow> {};

TEST_P(HyperlinkDialogRows, CloseOrRefuse)
{
    const DialogRow& row = GetParam();
    CEditHyperlinkDlg dialog;
    dialog.m_bLabelLocked = row.locked;
    EXPECT_EQ(Run(dialog, row.label, row.address), row.result);
    EXPECT_EQ(Messages(), *row.message ? std::vector<std::string>{row.message} : std::vector<std::string>{});
    // The members are compared only after an accepted OK; a refused dialog promises nothing about
    // them here.
    if (row.result == IDOK) {
        EXPECT_EQ(dialog.m_strLabel, row.label);
        EXPECT_EQ(dialog.m_strAddress, row.address);
    }
}

// The limit counts letters, not bytes: "é" takes two bytes in UTF-8 and is still refused as one
// letter. A locked label skips the length rule, since the user could not correct it.
INSTANTIATE_TEST_SUITE_P(
    Rows, HyperlinkDialogRows,
    ::testing::Values(
        DialogRow{"EmptyLabel", false, "", "http://a.org", IDOK, ""},
        DialogRow{"TwoLetters", false, "ab", "http://a.org", IDOK, ""},
        DialogRow{"OneLetter", false, "a", "http://a.org", IDCANCEL,
                  "Label can be empty or must have at list 2 letters!"},
        DialogRow{"OneAccentedLetter", false, "é", "http://a.org", IDCANCEL,
                  "Label can be empty or must have at list 2 letters!"},
        DialogRow{"LockedOneLetter", true, "a", "http://a.org", IDOK, ""},
        DialogRow{"NoAddress", false, "label", "", IDCANCEL, "Address is required!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HyperlinkDialog, RecipientModeAndTheLockedLabel)
{
    CEditHyperlinkDlg plain;
    Run(plain, "ab", "x");
    EXPECT_EQ(m_caption, "Edit Hyperlink");
    EXPECT_TRUE(m_labelEnabled);
    CEditHyperlinkDlg recipient;
    recipient.m_bRecipientMode = true;
    recipient.m_bLabelLocked = true;
    Run(recipient, "ab", "x");
    EXPECT_EQ(m_caption, "Edit Recipient");
    EXPECT_FALSE(m_labelEnabled);
}

// Queues its own script instead of using Run, because Browse has to be pressed while the dialog is
// open.
TEST_F(HyperlinkDialog, BrowsePutsTheFileSchemeAndThePathUnchanged)
{
    ui::CScopedHeadlessFileDialog files;
    ui::FileDialogAnswer answer;
    answer.paths = {"/home/me/My Docs/a.txt"};
    files.QueueAnswer(answer);
    // Answers are used in order: the first Browse gets the path, the second gets no value, which
    // stands for a cancelled file dialog.
    files.QueueAnswer(std::nullopt);
    CEditHyperlinkDlg dialog;
    std::vector<std::string> seen;
    m_prompt.QueueDialogScript([&](CDialog& shown) {
        shown.SetDlgItemText(CEditHyperlinkDlg::kAddressId, "before");
        shown.SendMessage(WM_COMMAND, CEditHyperlinkDlg::kBrowseId, 0);
        // SendMessage returns only after the command was handled, so the box can be read at once.
        seen.push_back(shown.GetDlgItemText(CEditHyperlinkDlg::kAddressId));
        shown.SendMessage(WM_COMMAND, CEditHyperlinkDlg::kBrowseId, 0);   // cancelled: no change
        seen.push_back(shown.GetDlgItemText(CEditHyperlinkDlg::kAddressId));
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"file:///home/me/My Docs/a.txt", "file:///home/me/My Docs/a.txt"}));
    EXPECT_EQ(dialog.m_strAddress, "file:///home/me/My Docs/a.txt");
    ASSERT_EQ(files.GetRecords().size(), 2u);
    EXPECT_FALSE(files.GetRecords()[0].save);
    // Masks the four required flags, so the dialog may set further ones without failing the test.
    EXPECT_EQ(files.GetRecords()[0].flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING),
              OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING);
}

}  // namespace
