// The remote-site dialog against real FTP servers over TLS (python3's
// pyftpdlib on 127.0.0.1 with a certificate of a test CA), driven as a user
// would (a scripted user of the headless prompt): the rows and their order,
// double clicks down into a folder and up to the root, a typed address
// filling the fields, the remembered servers, the HTTP choice, and the
// sites it refuses before any login.
#include "widgetkit/FileFromRemoteSiteDlg.h"

#include "platform/curlcalls/transferpolicy.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "plaintools/WinDateTime.h"
#include "tests/support/ftpserver.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

using testsupport::CFtpTestServer;
using Dlg = CFileFromRemoteSiteDlg;

// One line of the file list as the user sees it, its three column texts plus the item data that
// tells a parent, folder or file row apart. The defaulted equality compares the four members
// together, so a test can check a whole row at once.
struct Row {
    std::string name;
    std::string size;
    std::string modified;
    DWORD_PTR data;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument lookup and prints a failing row with it as text, for example
// {a.txt|3|date|data}, instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.name << "|" << row.size << "|" << row.modified << "|" << row.data << "}";
}

// Reads the rows back from the list control itself, so the tests see what is displayed and not
// what the dialog keeps. If the control is missing or of another class the cast gives null, the
// loop does not start and the result is empty. The tests therefore assert the size before they
// index.
std::vector<Row> Rows(CDialog& dialog)
{
    std::vector<Row> rows;
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(Dlg::kFilesId));
    for (int i = 0; list && i < list->GetItemCount(); ++i)
        rows.push_back({list->GetItemText(i, 0), list->GetItemText(i, 1), list->GetItemText(i, 2),
                        list->GetItemData(i)});
    return rows;
}

// Sends the message a real button click would give. SendMessage returns after the handler has run,
// so a script can read the results of Connect in its next statement.
void Press(CDialog& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}

// Plays a mouse action of the list towards the dialog, with code as NM_CLICK or NM_DBLCLK and row
// as the zero-based item. A -1 from FindRow is passed on as it is, which in a list notification
// means that no item was hit.
void Notify(CDialog& dialog, UINT code, int row)
{
    NMITEMACTIVATE notify;
    notify.hdr.idFrom = Dlg::kFilesId;
    notify.hdr.code = code;
    notify.iItem = row;
    dialog.SendMessage(WM_NOTIFY, Dlg::kFilesId, reinterpret_cast<LPARAM>(&notify));
}

// Position of the first row whose name matches exactly, or -1. Scripts look rows up by name
// because the order within the folders and within the files is the server's own.
int FindRow(CDialog& dialog, const std::string& name)
{
    const std::vector<Row> rows = Rows(dialog);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Sets access and modification time to the same whole second, so that the date the server lists
// for the file is known beforehand.
void SetMtime(const std::string& path, std::time_t t)
{
    struct utimbuf times {t, t};
    ::utime(path.c_str(), &times);
}

// Gives a test a folder to serve, a folder for server logs, a headless prompt and trust in the
// test CA. The trusted authorities are set outside the fixture object, so the destructor clears
// them again and the next test does not inherit them.
class RemoteSiteDialog : public ::testing::Test {
protected:
    RemoteSiteDialog()
        : m_Certs(mailtest::CTestCertificates::Get()), m_Served(testsupport::MakeTempFolder("remote-site")),
          m_LogFolder(testsupport::MakeTempFolder("remote-site-logs"))
    {
        // Without this the certificates of the test server would not verify and Connect would end
        // in an error box. The refusal tests undo it for the cases that need an unknown CA.
        curlcalls::SetTrustedAuthorities(m_Certs.caFile);
    }
    ~RemoteSiteDialog() override { curlcalls::SetTrustedAuthorities({}); }

    // Starts a server on the served folder with a log of its own. The name is built from the
    // number of logs so far, ftp-0.log and then ftp-1.log, and is pushed first because the server
    // is given m_Logs.back(). Certificate and key are switched together by bOtherHost, since a key
    // fits its own certificate alone.
    std::unique_ptr<CFtpTestServer> Start(CFtpTestServer::Tls tls, bool bOtherHost = false)
    {
        m_Logs.push_back(m_LogFolder + "/ftp-" + std::to_string(m_Logs.size()) + ".log");
        return std::make_unique<CFtpTestServer>(m_Served, m_Logs.back(), tls,
                                                bOtherHost ? m_Certs.otherCert : m_Certs.serverCert,
                                                bOtherHost ? m_Certs.otherKey : m_Certs.serverKey, kPassword);
    }
    // Runs the dialog with the script as its user; the modal result.
    INT_PTR Run(Dlg& dialog, std::function<int(CDialog&)> script)
    {
        // The script has to be queued before DoModal, which does not return until the dialog has
        // ended. The number the script returns stands for the button the user presses last.
        m_Prompt.QueueDialogScript(std::move(script));
        return dialog.DoModal();
    }
    // Picks the message boxes with an error icon out of the records. The type holds button and
    // icon bits in one number, so it is masked with MB_ICONMASK before the comparison; a box with
    // MB_OK and MB_ICONERROR would otherwise be compared with its button bits included.
    std::vector<ui::CHeadlessPrompt::Record> ErrorBoxes() const
    {
        std::vector<ui::CHeadlessPrompt::Record> boxes;
        for (const auto& record : m_Prompt.GetRecords()) {
            if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox && (record.type & MB_ICONMASK) == MB_ICONERROR)
                boxes.push_back(record);
        }
        return boxes;
    }
    static void Type(CDialog& dialog, UINT id, const std::string& text) { dialog.SetDlgItemText(id, text); }
    // pyftpdlib's TLS data connections work in passive mode only.
    static void Passive(CDialog& dialog)
    {
        // Sets the state without a BN_CLICKED, so it must come before Connect is pressed, which is
        // when the choice takes effect.
        dynamic_cast<CButton*>(dialog.GetDlgItem(Dlg::kPassiveId))->SetCheck(BST_CHECKED);
    }

    // Also the text the tests search for in server logs and error boxes. It has to stay a string
    // that could not turn up there by chance, or those checks would fail for no reason.
    static constexpr const char* kPassword = "s3cret-ftp";
    ui::CScopedHeadlessPrompt m_Prompt;
    const mailtest::CTestCertificates& m_Certs;
    std::string m_Served;
    std::string m_LogFolder;
    // Its length numbers the next log file, so entries are added and not removed during a test.
    std::vector<std::string> m_Logs;
};

TEST_F(RemoteSiteDialog, ATypedAddressFillsTheFieldsAndTheRowsAreParentFoldersThenFiles)
{
    std::filesystem::create_directories(m_Served + "/pub/zeta");
    std::filesystem::create_directories(m_Served + "/pub/alpha dir");
    // Seven digits, so that the size column has to group them twice.
    testsupport::WriteFile(m_Served + "/pub/big.bin", std::string(1200000, 'x'));
    testsupport::WriteFile(m_Served + "/pub/a.txt", "abc");
    // A fixed moment in whole seconds, given to a.txt. The time of big.bin is left alone and not
    // checked.
    const std::time_t when = 1700000000;
    SetMtime(m_Served + "/pub/a.txt", when);
    auto server = Start(CFtpTestServer::Tls::kExplicit);

    Dlg dialog;
    std::vector<Row> rows;
    std::string user, password, port, directory, serverText;
    // Starts with the opposite of the expected value, so the check below cannot pass unless the
    // script has run and read the button.
    bool bAnonymous = true;
    Run(dialog, [&](CDialog& open) {
        // User, password, port and folder are all packed into the server field; Connect has to
        // take them apart and spread them over the other fields.
        Type(open, Dlg::kServerId, "ftp://anna:" + std::string(kPassword) + "@127.0.0.1:" + server->GetPort() + "/pub");
        Passive(open);
        Press(open, Dlg::kConnectId);
        // The controls are read while the dialog is open, and copied into locals so that the
        // expectations can run after it has closed.
        rows = Rows(open);
        serverText = open.GetDlgItemText(Dlg::kServerId);
        user = open.GetDlgItemText(Dlg::kUserIdId);
        password = open.GetDlgItemText(Dlg::kPasswordId);
        port = open.GetDlgItemText(Dlg::kPortId);
        directory = open.GetDlgItemText(Dlg::kDirectoryId);
        // An address that names a user has to switch the anonymous login off.
        bAnonymous = dynamic_cast<CButton*>(open.GetDlgItem(Dlg::kAnonymousId))->GetCheck() == BST_CHECKED;
        return IDCANCEL;
    });
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(serverText, "127.0.0.1");
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(password, kPassword);
    EXPECT_EQ(port, server->GetPort());
    EXPECT_EQ(directory, "/pub");
    EXPECT_FALSE(bAnonymous);
    // One parent row, two folders and two files. This is an assertion because the lines below
    // index up to rows[4].
    ASSERT_EQ(rows.size(), 5u);
    // The parent row's name includes its trailing blanks, and its size and date are empty.
    EXPECT_EQ(rows[0], (Row {". .          ", "", "", Dlg::kParentRow}));
    // The folders, then the files, each group as the server sends it.
    std::vector<std::string> folders {rows[1].name, rows[2].name};
    // Sorted because the server may send the two folders in either order; that they stand before
    // the files is still checked by taking rows 1 and 2.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string> {"alpha dir", "zeta"}));
    for (int i : {1, 2}) {
        EXPECT_EQ(rows[i].size, "<DIR>");
        EXPECT_EQ(rows[i].data, Dlg::kDirectoryRow);
    }
    // The files may come in either order as well, so each is told by its name. If rows 3 and 4
    // were something else, the name check on big would fail.
    const Row& small = rows[3].name == "a.txt" ? rows[3] : rows[4];
    const Row& big = rows[3].name == "a.txt" ? rows[4] : rows[3];
    EXPECT_EQ(big.name, "big.bin");
    EXPECT_EQ(big.size, "1 200 000");
    EXPECT_EQ(big.data, Dlg::kFileRow);
    EXPECT_EQ(small.size, "3");
    // The expected text is built from the same moment with the same helpers, since a literal date
    // and time would hold in one time zone only.
    EXPECT_EQ(small.modified, WinDateTime::GetDate(CDate(CTime(when)), 0) + " " + WinDateTime::GetTime(CTime(when)));
    // The password must not appear in readable form in the server's log even after a successful
    // login.
    EXPECT_EQ(server->GetLog().find(kPassword), std::string::npos);
}

TEST_F(RemoteSiteDialog, DoubleClicksGoDownIntoAFolderAndUpToTheRootWhichHasNoParentRow)
{
    // A blank and a non-ASCII letter in the name the server is asked for.
    std::filesystem::create_directories(m_Served + "/pub/tief \xc3\x9c");
    // The two escapes are the UTF-8 bytes of one letter. The slash ends the second escape; a hex
    // digit placed there would be read as part of it.
    testsupport::WriteFile(m_Served + "/pub/tief \xc3\x9c/photo.png", "png");
    testsupport::WriteFile(m_Served + "/top.txt", "top");
    // Implicit TLS starts with the connection itself, so the address typed below uses ftps and not
    // ftp.
    auto server = Start(CFtpTestServer::Tls::kImplicit);

    Dlg dialog;
    std::vector<std::string> folders;
    std::vector<std::vector<Row>> seen;
    std::string fileName;
    const INT_PTR result = Run(dialog, [&](CDialog& open) {
        Type(open, Dlg::kServerId, "ftps://anna:" + std::string(kPassword) + "@127.0.0.1:" + server->GetPort() + "/pub");
        Passive(open);
        Press(open, Dlg::kConnectId);
        folders.push_back(open.GetDlgItemText(Dlg::kDirectoryId));
        // Found by name, since the row's position is not what is being tested. The directory field
        // has to follow with the blank and the non-ASCII letter unchanged.
        Notify(open, NM_DBLCLK, FindRow(open, "tief \xc3\x9c"));
        folders.push_back(open.GetDlgItemText(Dlg::kDirectoryId));
        seen.push_back(Rows(open));
        // Row 0 is the parent row in a folder below the root. This goes from the inner folder back
        // to /pub, and the same double click again goes from /pub to the root.
        Notify(open, NM_DBLCLK, 0);
        folders.push_back(open.GetDlgItemText(Dlg::kDirectoryId));
        Notify(open, NM_DBLCLK, 0);
        folders.push_back(open.GetDlgItemText(Dlg::kDirectoryId));
        // Taken at the root, after the second step up, so seen[1] shows the list that has no
        // parent row.
        seen.push_back(Rows(open));
        // A click on a file names it; a double click on one ends the dialog.
        Notify(open, NM_CLICK, FindRow(open, "top.txt"));
        fileName = open.GetDlgItemText(Dlg::kFileNameId);
        // This ends the dialog with OK, so the IDCANCEL the script returns next changes nothing
        // and DoModal still gives IDOK.
        Notify(open, NM_DBLCLK, FindRow(open, "top.txt"));
        return IDCANCEL;
    });
    EXPECT_TRUE(ErrorBoxes().empty());
    // One entry for Connect and one for each of the three double clicks: down, up, up.
    EXPECT_EQ(folders, (std::vector<std::string> {"/pub", "/pub/tief \xc3\x9c", "/pub", "/"}));
    ASSERT_EQ(seen[0].size(), 2u);
    EXPECT_EQ(seen[0][0].data, Dlg::kParentRow);
    EXPECT_EQ(seen[0][1].name, "photo.png");
    // The folder pub and the file top.txt. With a parent row there would be three, and the root
    // would offer a way up that does not exist.
    ASSERT_EQ(seen[1].size(), 2u);
    EXPECT_EQ(seen[1][0].name, "pub");
    EXPECT_EQ(seen[1][1].name, "top.txt");
    EXPECT_EQ(fileName, "top.txt");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strFileName, "top.txt");
    EXPECT_EQ(dialog.m_strDirectory, "/");
    // The address carries scheme, host and port but no user or password. The directory "/" and the
    // file name are joined with a single slash.
    EXPECT_EQ(dialog.GetUrl(), "ftps://127.0.0.1:" + server->GetPort() + "/top.txt");
}

// A site the dialog must turn down. Each case has exactly one thing wrong, so a refusal can be put
// down to that: no TLS, a CA that is not trusted, or a certificate made out to another host.
struct Refusal {
    const char* name;
    CFtpTestServer::Tls tls;
    bool bTrustTestCa;
    bool bOtherHost;
    const char* scheme;
};

class RemoteSiteRefusal : public RemoteSiteDialog, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RemoteSiteRefusal, GetsTheErrorBoxAndNoLogin)
{
    const Refusal& c = GetParam();
    // The base fixture's constructor has already trusted the test CA, so the trust is taken back
    // here, before the dialog connects.
    if (!c.bTrustTestCa)
        curlcalls::SetTrustedAuthorities({});
    auto server = Start(c.tls, c.bOtherHost);
    Dlg dialog;
    // Starts true so that the check for false proves the script got as far as reading it.
    bool bConnected = true;
    Run(dialog, [&](CDialog& open) {
        Type(open, Dlg::kServerId,
             std::string(c.scheme) + "://anna:" + kPassword + "@127.0.0.1:" + server->GetPort() + "/");
        Passive(open);
        Press(open, Dlg::kConnectId);
        // The script is handed the base class, so the cast is needed to reach IsConnected. It is
        // read while the dialog is still open.
        bConnected = dynamic_cast<Dlg&>(open).IsConnected();
        return IDCANCEL;
    });
    EXPECT_FALSE(bConnected);
    // Exactly one box, naming the host but not the password, although the password was part of the
    // typed address.
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_NE(ErrorBoxes()[0].text.find("Cannot connect to 127.0.0.1."), std::string::npos);
    EXPECT_EQ(ErrorBoxes()[0].text.find(kPassword), std::string::npos);
    const std::string log = server->GetLog();
    // USER is the FTP command that opens a login. Its absence shows that the connection was given
    // up before the user name was sent, not merely before the password. The log is printed if the
    // check fails.
    EXPECT_EQ(log.find("USER"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

// noTls and the two wrong host cases keep the test CA trusted, so neither can be refused for an
// unknown CA instead. The unknown CA cases use the certificate with the right host for the same
// reason.
INSTANTIATE_TEST_SUITE_P(
    Sites, RemoteSiteRefusal,
    ::testing::Values(Refusal {"noTls", CFtpTestServer::Tls::kNone, true, false, "ftp"},
                      Refusal {"unknownCa", CFtpTestServer::Tls::kExplicit, false, false, "ftp"},
                      Refusal {"wrongHostName", CFtpTestServer::Tls::kExplicit, true, true, "ftp"},
                      Refusal {"implicitWithUnknownCa", CFtpTestServer::Tls::kImplicit, false, false, "ftps"},
                      Refusal {"implicitWrongHostName", CFtpTestServer::Tls::kImplicit, true, true, "ftps"}),
    RowName<Refusal>);

// ---- Without a server ---------------------------------------------------------------

class RemoteSiteFields : public ::testing::Test {
protected:
    // Works like the Run of the server fixture, but this fixture starts no server and leaves the
    // trusted authorities alone.
    INT_PTR Run(Dlg& dialog, std::function<int(CDialog&)> script)
    {
        m_Prompt.QueueDialogScript(std::move(script));
        return dialog.DoModal();
    }
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_F(RemoteSiteFields, ATwentyFirstServerPushesTheOldestOut)
{
    Dlg dialog;
    // The same dialog object is run 21 times, because the remembered servers live in it between
    // runs. A server name and a file name are both needed, as OK is refused without either.
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(Run(dialog,
                      [i](CDialog& open) {
                          open.SetDlgItemText(Dlg::kServerId, "server" + std::to_string(i));
                          open.SetDlgItemText(Dlg::kFileNameId, "f.txt");
                          return IDOK;
                      }),
                  IDOK);
    }
    std::vector<std::string> listed;
    // Opened once more to see what the drop-down offers, and cancelled so that this run does not
    // add a server.
    Run(dialog, [&](CDialog& open) {
        listed = dynamic_cast<CComboBox*>(open.GetDlgItem(Dlg::kServerId))->GetItems();
        return IDCANCEL;
    });
    ASSERT_EQ(dialog.GetConnections().GetSize(), 20);
    // The newest comes first. After 20 runs the list is server20 down to server1; the next one
    // goes in front and server1 drops off the end, which leaves server2 at index 19.
    EXPECT_EQ(dialog.GetConnections().GetAt(0)->m_strServer, "server21");
    EXPECT_EQ(dialog.GetConnections().GetAt(19)->m_strServer, "server2");
    EXPECT_EQ(dialog.GetConnections().FindConnection("server1"), nullptr);
    ASSERT_EQ(listed.size(), 20u);
    EXPECT_EQ(listed.front(), "server21");
    EXPECT_EQ(listed.back(), "server2");
}

TEST_F(RemoteSiteFields, AChosenServerGetsItsSettingsBackAndItsPasswordOnlyWhenSaved)
{
    Dlg dialog;
    // Runs the dialog once and closes it with OK, so that the server is remembered with settings
    // derived from its name. That makes a mix-up between the two servers visible.
    auto remember = [&](const std::string& server, const std::string& password, bool bSave) {
        Run(dialog, [&](CDialog& open) {
            open.SetDlgItemText(Dlg::kServerId, server);
            // SetCheck alone does not tell the dialog anything, so the click is sent after it.
            // Both come before the user name and password are typed, so that nothing the click
            // handler does to those fields can overwrite the typed text.
            dynamic_cast<CButton*>(open.GetDlgItem(Dlg::kAnonymousId))->SetCheck(BST_UNCHECKED);
            open.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kAnonymousId, BN_CLICKED), 0);
            open.SetDlgItemText(Dlg::kUserIdId, "user-" + server);
            open.SetDlgItemText(Dlg::kPasswordId, password);
            dynamic_cast<CButton*>(open.GetDlgItem(Dlg::kSavePasswordId))->SetCheck(bSave ? BST_CHECKED : BST_UNCHECKED);
            open.SetDlgItemText(Dlg::kPortId, "2121");
            open.SetDlgItemText(Dlg::kDirectoryId, "/in/" + server);
            open.SetDlgItemText(Dlg::kFileNameId, "x.txt");
            return IDOK;
        });
    };
    // The order matters below: dropped is remembered last and so stands at index 0, with kept at
    // index 1.
    remember("kept", "kept-pw", true);
    remember("dropped", "dropped-pw", false);
    // What a closed dialog keeps of an unsaved password: nothing.
    EXPECT_EQ(dialog.GetConnections().FindConnection("dropped")->m_strPassword, "");
    EXPECT_EQ(dialog.GetConnections().FindConnection("kept")->m_strPassword, "kept-pw");

    struct Shown {
        std::string user, password, port, directory;
    };
    std::vector<Shown> shown;
    Run(dialog, [&](CDialog& open) {
        auto* combo = dynamic_cast<CComboBox*>(open.GetDlgItem(Dlg::kServerId));
        // The server with the saved password is chosen first. Its password is then in the field
        // when dropped is chosen, so the empty password expected for dropped also proves that the
        // old text is cleared.
        for (const char* server : {"kept", "dropped"}) {
            combo->SetCurSel(server == std::string("kept") ? 1 : 0);
            // Selecting by code sends no notification, so the one a user's choice would cause is
            // sent by hand.
            open.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kServerId, CBN_SELCHANGE), 0);
            shown.push_back({open.GetDlgItemText(Dlg::kUserIdId), open.GetDlgItemText(Dlg::kPasswordId),
                             open.GetDlgItemText(Dlg::kPortId), open.GetDlgItemText(Dlg::kDirectoryId)});
        }
        return IDCANCEL;
    });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].user, "user-kept");
    EXPECT_EQ(shown[0].password, "kept-pw");
    EXPECT_EQ(shown[0].port, "2121");
    EXPECT_EQ(shown[0].directory, "/in/kept");
    EXPECT_EQ(shown[1].user, "user-dropped");
    EXPECT_EQ(shown[1].password, "");
    EXPECT_EQ(shown[1].directory, "/in/dropped");
}

// Input and expected outcome of pressing OK. The chosen name is compared for accepted input alone,
// so it is left empty in the refused cases.
struct OkCase {
    const char* name;
    const char* server;
    const char* file;
    INT_PTR result;
    const char* message;   // the box shown, "" for none
    const char* chosen;
};

class RemoteSiteOk : public RemoteSiteFields, public ::testing::WithParamInterface<OkCase> {};

TEST_P(RemoteSiteOk, ChecksTheFieldsAndGivesTheNameItsExtension)
{
    const OkCase& c = GetParam();
    Dlg dialog;
    dialog.SetExtension(".txt");
    // The script presses OK in every case. When a field is missing the press is refused, and the
    // modal result is IDCANCEL even though the script returned IDOK.
    const INT_PTR result = Run(dialog, [&](CDialog& open) {
        open.SetDlgItemText(Dlg::kServerId, c.server);
        open.SetDlgItemText(Dlg::kFileNameId, c.file);
        return IDOK;
    });
    EXPECT_EQ(result, c.result);
    std::string message;
    // Keeps the text of the last message box. With no box it stays empty, which matches the "" of
    // the accepted cases.
    for (const auto& record : m_Prompt.GetRecords()) {
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            message = record.text;
    }
    EXPECT_EQ(message, c.message);
    if (c.result == IDOK) {
        EXPECT_EQ(dialog.m_strFileName, c.chosen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RemoteSiteOk,
    ::testing::Values(OkCase {"withoutDot", "host", "report", IDOK, "", "report.txt"},
                      OkCase {"withDot", "host", "report.doc", IDOK, "", "report.doc"},
                      OkCase {"noServer", "", "report", IDCANCEL, "Please, specify server name", ""},
                      OkCase {"noFile", "host", "", IDCANCEL, "Please, specify file name", ""}),
    RowName<OkCase>);

TEST_F(RemoteSiteFields, AnHttpSiteIsNamedAsTypedAndReachedOverHttps)
{
    Dlg dialog;
    Run(dialog, [&](CDialog& open) {
        // Setting one radio button by code does not clear the other, so both are set before the
        // click is announced.
        dynamic_cast<CButton*>(open.GetDlgItem(Dlg::kHttpId))->SetCheck(BST_CHECKED);
        dynamic_cast<CButton*>(open.GetDlgItem(Dlg::kFtpId))->SetCheck(BST_UNCHECKED);
        open.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kHttpId, BN_CLICKED), 0);
        // Browsing and passive mode belong to FTP, so both controls must be disabled once HTTP is
        // chosen.
        EXPECT_FALSE(open.GetDlgItem(Dlg::kConnectId)->IsWindowEnabled());
        EXPECT_FALSE(open.GetDlgItem(Dlg::kPassiveId)->IsWindowEnabled());
        open.SetDlgItemText(Dlg::kServerId, "www.example.com");
        open.SetDlgItemText(Dlg::kDirectoryId, "pictures/2024");
        open.SetDlgItemText(Dlg::kFileNameId, "sea view.png");
        return IDOK;
    });
    EXPECT_EQ(dialog.m_nSiteType, 1);
    // The server was typed without a scheme and the directory without a leading slash. The address
    // gets https, a slash between each part, and the blank in the file name written as %20.
    EXPECT_EQ(dialog.GetUrl(), "https://www.example.com/pictures/2024/sea%20view.png");

    Dlg ftpOnly;
    // Set before the dialog opens, on a second dialog that has no earlier choice of HTTP.
    ftpOnly.SetFTPOnly(true);
    bool bHttpEnabled = true;
    Run(ftpOnly, [&](CDialog& open) {
        bHttpEnabled = open.GetDlgItem(Dlg::kHttpId)->IsWindowEnabled();
        return IDCANCEL;
    });
    EXPECT_FALSE(bHttpEnabled);
}

// An address and the parts it should split into. Port 0 means that none was written, and bHasUser
// tells an address without a user from one that has a user but no password. The parts are not
// compared when bParses is false.
struct AddressCase {
    const char* name;
    const char* text;
    bool bParses;
    const char* scheme;
    const char* user;
    const char* password;
    bool bHasUser;
    const char* host;
    int port;
    const char* path;
};

class RemoteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RemoteAddress, ParsesIntoItsParts)
{
    const AddressCase& c = GetParam();
    CRemoteAddress address;
    // Stops here on a wrong verdict, since the parts would mean nothing then.
    ASSERT_EQ(ParseRemoteAddress(c.text, address), c.bParses);
    if (!c.bParses)
        return;
    EXPECT_EQ(address.scheme, c.scheme);
    EXPECT_EQ(address.user, c.user);
    EXPECT_EQ(address.password, c.password);
    EXPECT_EQ(address.bHasUser, c.bHasUser);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.path, c.path);
}

// The scheme comes out in lower case. The last @ before the path ends the login, so bob:p@ss@host
// gives the password p@ss. Brackets are taken off an IPv6 host, which keeps its colons apart from
// the port. The path is empty without a slash after the host and "/" with one. 65536 is one above
// the largest port.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RemoteAddress,
    ::testing::Values(
        AddressCase {"everything", "ftp://anna:pw@ftp.example.com:2121/pub/x", true, "ftp", "anna", "pw", true,
                     "ftp.example.com", 2121, "/pub/x"},
        AddressCase {"hostOnly", "FTPS://host", true, "ftps", "", "", false, "host", 0, ""},
        AddressCase {"userWithoutPassword", "ftp://bob@host/", true, "ftp", "bob", "", true, "host", 0, "/"},
        AddressCase {"atInPassword", "ftp://bob:p@ss@host:21/", true, "ftp", "bob", "p@ss", true, "host", 21, "/"},
        AddressCase {"ipv6", "ftp://[::1]:990/a", true, "ftp", "", "", false, "::1", 990, "/a"},
        AddressCase {"noScheme", "ftp.example.com", false, "", "", "", false, "", 0, ""},
        AddressCase {"emptyHost", "ftp://:21/", false, "", "", "", false, "", 0, ""},
        AddressCase {"portTooLarge", "ftp://host:65536/", false, "", "", "", false, "", 0, ""},
        AddressCase {"portNotANumber", "ftp://host:2x/", false, "", "", "", false, "", 0, ""},
        AddressCase {"blankInHost", "ftp://a host/", false, "", "", "", false, "", 0, ""},
        AddressCase {"badScheme", "f%tp://host/", false, "", "", "", false, "", 0, ""}),
    RowName<AddressCase>);

}  // namespace
