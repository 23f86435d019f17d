// The mail hand-over: mailto texts of messages read back by Python's
// urllib.parse, the listing and frames as stored, receivers in their order,
// gone receivers, another user's client, and the start of the registered
// command when nothing runs.
#include "servers/sendto/HandOver.h"
#include "servers/sendto/MailtoRequest.h"
#include "servers/sendto/SendTo.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace sendtolib;
namespace fs = std::filesystem;

// One message and the exact text it must give. The text is compared in every row; readBack only
// decides whether the Python decoding follows.
struct MailtoRow {
    std::string name;
    MapiMessage message;
    std::string expected;
    bool readBack = true;   // whether urllib gives each field back as it was
};

// std::nullopt leaves a field absent, while "" makes it present and empty. The file name is filled
// in from the path, although MakeMailtoText reads pathName alone.
MapiMessage Message(std::optional<std::string> subject, std::optional<std::string> note,
                    std::vector<std::string> paths = {}, std::vector<MapiRecipDesc> recipients = {})
{
    MapiMessage message;
    message.subject = std::move(subject);
    message.noteText = std::move(note);
    for (auto& path : paths)
        message.files.push_back({path, fs::path(path).filename().string()});
    message.recipients = std::move(recipients);
    return message;
}

class MailtoText : public ::testing::TestWithParam<MailtoRow> {};

// Checks the text twice: against the literal in the row, and through a decoder that shares no code
// with EscapeForMailto, so a mistake made in both the escaping and the literal would still show.
TEST_P(MailtoText, FollowsTheMessageAndReadsBack)
{
    const MailtoRow& row = GetParam();
    const std::string text = MakeMailtoText(row.message);
    EXPECT_EQ(text, row.expected);
    if (!row.readBack)
        return;
    // Each parameter, split at its first "=" and unquoted to bytes, is the
    // field as the message held it; an absent field is absent.
    const std::string script = R"(
import sys, urllib.parse
parts = urllib.parse.urlsplit(sys.argv[1], allow_fragments=False)
assert parts.scheme == 'mailto', parts
out = []
for item in parts.path.split('?', 1)[1].split('&') if '?' in parts.path else (parts.query.split('&') if parts.query else []):
    name, _, value = item.partition('=')
    out.append(name + '=' + urllib.parse.unquote_to_bytes(value).hex())
print('\n'.join(out))
)";
    std::string out;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", script, text}, &out), 0) << out;
    // Both sides compare in hexadecimal, because a field may hold line breaks or bytes that are
    // not valid UTF-8, such as a lone 0xE9, which would not pass through printed text unharmed.
    auto hex = [](const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string h;
        for (unsigned char c : bytes) {
            h += digits[c >> 4];
            h += digits[c & 15];
        }
        return h;
    };
    // The order subject, body, x-att has to match the order in which MakeMailtoText adds its
    // parameters, since the script prints them as they come.
    std::string want;
    if (row.message.subject)
        want += "subject=" + hex(*row.message.subject) + "\n";
    if (row.message.noteText)
        want += "body=" + hex(*row.message.noteText) + "\n";
    if (!row.message.files.empty()) {
        std::string paths;
        for (std::size_t i = 0; i < row.message.files.size(); ++i)
            paths += (i ? "; " : "") + row.message.files[i].pathName;
        want += "x-att=" + hex(paths) + "\n";
    }
    // With no parameters the script prints an empty string, and print still ends it with a line
    // break.
    if (want.empty())
        want = "\n";
    EXPECT_EQ(out, want);
}

// The rows separate absent from empty fields and show what is left alone: in "C:\a b.txt" only the
// blank is escaped, while the colon, the backslash and the ";" between two paths stay. A "?" or
// "&" inside a value must be escaped, or it would read as the start of another parameter.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailtoText,
    ::testing::Values(
        MailtoRow {"ASubjectOfTwoWords", Message("Hi there", std::nullopt), "mailto:?subject=Hi%20there"},
        MailtoRow {"OnlyANote", Message(std::nullopt, "Line one\r\nLine two"), "mailto:?body=Line%20one%0D%0ALine%20two"},
        MailtoRow {"OnlyFiles", Message(std::nullopt, std::nullopt, {"C:\\a b.txt", "D:\\c.doc"}),
                   "mailto:?x-att=C:\\a%20b.txt;%20D:\\c.doc"},
        MailtoRow {"Nothing", Message(std::nullopt, std::nullopt), "mailto:"},
        MailtoRow {"AnEmptySubjectThenANote", Message("", "x"), "mailto:?subject=&body=x"},
        MailtoRow {"AnEmptyNoteAndAFile", Message(std::nullopt, "", {"/tmp/f"}), "mailto:?body=&x-att=/tmp/f"},
        MailtoRow {"AllThree", Message("S", "N", {"/a"}), "mailto:?subject=S&body=N&x-att=/a"},
        MailtoRow {"QueryCharactersAndBlanks", Message("a?b&c\td\v\f", std::nullopt),
                   "mailto:?subject=a%3Fb%26c%09d%0B%0C"},
        MailtoRow {"BytesAboveTheSevenBitRange", Message("caf\xC3\xA9 \xE9", std::nullopt),
                   "mailto:?subject=caf%C3%A9%20%E9"},
        MailtoRow {"EqualsSignsStay", Message("a=b", "x==y"), "mailto:?subject=a=b&body=x==y"},
        // The percent sign and "#" are copied as they are: such a text does
        // not read back.
        MailtoRow {"APercentSignStays", Message("50% #1", std::nullopt), "mailto:?subject=50%%20#1", false},
        MailtoRow {"RecipientsAreLeftOut",
                   Message("Hi", std::nullopt, {}, {MapiRecipDesc {"Ann", "SMTP:ann@example.org"}}),
                   "mailto:?subject=Hi"}),
    RowName<MailtoRow>);

TEST(EscapeForMailto, KeepsWhatLiesBeforeTheOffsetAndGrowsByTwoPerEscape)
{
    // The four characters "a b " lie before the offset and keep their blank; behind it the blanks
    // and 0xE9 are escaped, and "?" and "&" stay because the last argument is false.
    EXPECT_EQ(EscapeForMailto("a b /mailto:x y?z&w \xE9", 4, false), "a b /mailto:x%20y?z&w%20%E9");
    // An offset of 10 in a text of 3 characters is cut to 3, so all of it is copied.
    EXPECT_EQ(EscapeForMailto("a b", 10, true), "a b");
    EXPECT_EQ(EscapeForMailto("", 0, true), "");
    const std::string text = "? & \x80\xFF%";
    // Six of the seven bytes are escaped: "?", "&", two blanks, 0x80 and 0xFF. Each grows from one
    // character to three, so the size goes from 7 to 19; the "%" is copied.
    EXPECT_EQ(EscapeForMailto(text, 0, true).size(), text.size() + 2 * 6);
}

// An empty expected list means that the Exec value is refused as a whole.
struct ExecRow {
    std::string name;
    std::string exec;
    std::vector<std::string> expected;
};

class MailtoTextExec : public ::testing::TestWithParam<ExecRow> {};

TEST_P(MailtoTextExec, TheAddressTakesThePlaceOfItsFieldCode)
{
    EXPECT_EQ(ExpandMailCommand(GetParam().exec, "mailto:a"), GetParam().expected);
}

// "%F" is a known code and is dropped, but leaves no place for the address, so the result is
// empty. "%q" is unknown and refuses the value even though "%U" follows. An unquoted blank in a
// path splits it, as "/opt/q b" shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailtoTextExec,
    ::testing::Values(ExecRow {"TheEntrysOwn", "quillbox %U", {"quillbox", "mailto:a"}},
                      ExecRow {"OneUrl", "/opt/q b/quillbox --x %u", {"/opt/q", "b/quillbox", "--x", "mailto:a"}},
                      ExecRow {"Quoted", "\"/opt/q b/quillbox\" %u", {"/opt/q b/quillbox", "mailto:a"}},
                      ExecRow {"OtherCodesDropped", "quillbox %i %c %U", {"quillbox", "mailto:a"}},
                      ExecRow {"APercentSign", "quillbox 100%% %U", {"quillbox", "100%", "mailto:a"}},
                      ExecRow {"NoPlaceForTheAddress", "quillbox %F", {}},
                      ExecRow {"AnOpenQuote", "\"quillbox %U", {}},
                      ExecRow {"AnUnknownCode", "quillbox %q %U", {}},
                      ExecRow {"Empty", "", {}}),
    RowName<ExecRow>);

// A listing starts with a four-byte count, low byte first, followed by four-byte receiver numbers.
// The count is only a claim: ParseListing must give no more numbers than the bytes hold and no
// more than kMaxListed.
TEST(HandOverListing, TheCountIsClampedAndEveryNumberReadWithinTheBytes)
{
    std::string bytes = FormatListing({7, 9});
    // The stored size is the same however many receivers are listed; here only two are.
    ASSERT_EQ(bytes.size(), kListingSize);
    EXPECT_EQ(ParseListing(bytes), (std::vector<std::uint32_t> {7, 9}));
    // A count beyond what the bytes hold reads only those.
    bytes[0] = '\xFF';
    // With the low two bytes set, the count claims 65535 entries.
    bytes[1] = '\xFF';
    EXPECT_EQ(ParseListing(bytes).size(), kMaxListed);
    // Twelve bytes hold the count and two numbers, so exactly those two come back.
    EXPECT_EQ(ParseListing(bytes.substr(0, 12)), (std::vector<std::uint32_t> {7, 9}));
    // The count says 5, but eight bytes have room for one number. The explicit length is needed
    // because the literal contains zero bytes.
    EXPECT_EQ(ParseListing(std::string("\x05\0\0\0\x01\0\0\0", 8)), (std::vector<std::uint32_t> {1}));
    EXPECT_TRUE(ParseListing("").empty());
}

TEST(HandOverFrame, EveryLengthIsChecked)
{
    // An empty text and one with a zero byte inside show that the texts are told apart by their
    // lengths, not by a terminator.
    const std::vector<std::string> texts = {"mailto:a", "", std::string("b\0c", 3)};
    const std::string frame = FormatFrame(texts);
    EXPECT_EQ(ParseFrame(frame), texts);
    // A frame without texts is valid and gives an empty list, which differs from the nothing that
    // a broken frame gives.
    EXPECT_EQ(ParseFrame(FormatFrame({})), std::vector<std::string>());
    // Cut anywhere, grown by a byte, or with a text longer than what
    // follows, it is no frame.
    for (std::size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_FALSE(ParseFrame(frame.substr(0, cut))) << cut;
    EXPECT_FALSE(ParseFrame(frame + "x"));
    std::string longer = frame;
    // "mailto:a" has 8 bytes; the changed length claims more than the whole rest of the frame.
    longer[12] = '\x7F';
    EXPECT_FALSE(ParseFrame(longer));
    std::string many = frame;
    // The changed count asks for far more texts than the three that follow.
    many[8] = '\xFF';
    many[9] = '\xFF';
    EXPECT_FALSE(ParseFrame(many));
    std::string other = frame;
    // A frame whose very first byte differs is refused, though all its lengths still fit.
    other[0] = 'X';
    EXPECT_FALSE(ParseFrame(other));
}

// The four zeros go to parameters that MAPISendMail leaves unnamed and does not read.
unsigned long Send(const MapiMessage& message)
{
    return MAPISendMail(0, 0, &message, 0, 0);
}

// A receiver served on a thread of its own, recording what it was given.
class CServedReceiver {
public:
    // The callback runs on the serving thread when Accept is called. It records the texts before
    // it answers, so a receiver that refuses still shows what it was offered.
    CServedReceiver(const std::string& folder, bool take)
        : m_receiver(folder,
                     [this, take](const std::vector<std::string>& texts) {
                         std::lock_guard<std::mutex> lock(m_mutex);
                         m_got.push_back(texts);
                         return take;
                     }),
          m_thread([this] {
              while (!m_stop) {
                  // The wait ends after 20 milliseconds even without a client, so that the loop
                  // sees m_stop soon after the destructor sets it.
                  pollfd entry {m_receiver.GetSocket(), POLLIN, 0};
                  if (poll(&entry, 1, 20) > 0)
                      m_receiver.Accept();
              }
          })
    {
    }
    // The thread has to be joined before the members go, since it uses the receiver, the mutex and
    // the flag until its loop ends.
    ~CServedReceiver()
    {
        m_stop = true;
        m_thread.join();
    }
    // Returns a copy made under the lock, because the serving thread may add to the list at any
    // time.
    std::vector<std::vector<std::string>> Got()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_got;
    }
    CHandOverReceiver& Receiver() { return m_receiver; }

private:
    // The order of these members matters: they are built from top to bottom, and the thread starts
    // using the others as soon as it is built. It therefore stands last, and the receiver stands
    // behind what its callback touches.
    std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_got;
    std::atomic<bool> m_stop {false};
    CHandOverReceiver m_receiver;
    std::thread m_thread;
};

// A missing file counts as an empty listing, so the tests need not tell the two apart.
std::vector<std::uint32_t> ReadListing(const std::string& folder)
{
    const std::string path = folder + "/" + kListingName;
    return testsupport::FileExists(path) ? ParseListing(testsupport::ReadFile(path)) : std::vector<std::uint32_t>();
}

// A registered command that writes its arguments to a file, one a line.
class HandOver : public ::testing::Test {
protected:
    // Gives each test a desktop entry of its own whose command is a small recording script.
    // XDG_DATA_HOME leads to that entry, and XDG_DATA_DIRS names a folder that is not made, so no
    // entry installed on the machine can be found instead.
    void SetUp() override
    {
        m_folder = GetHandOverFolder();
        const std::string top = testsupport::MakeTempFolder("entry");
        m_record = top + "/started";
        const std::string recorder = top + "/recorder";
        // The script writes to a ".part" file and then renames it. The record thus appears under
        // its final name only when complete, and Started cannot read half of it.
        testsupport::WriteFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_record + ".part\"\nmv \"" + m_record +
                                             ".part\" \"" + m_record + "\"\n");
        ::chmod(recorder.c_str(), 0755);
        fs::create_directories(top + "/data/applications");
        testsupport::WriteFile(top + "/data/applications/" QBX_APP_ID ".desktop",
                               "[Desktop Entry]\nType=Application\nName=Q\nExec=" + recorder + " %U\n");
        ::setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (top + "/none").c_str(), 1);
    }

    // HandOverToProgram does not wait for the process it starts, so the record may appear late.
    // This looks for it up to 500 times, 10 milliseconds apart, about five seconds; an empty
    // string means that it never came.
    std::string Started()
    {
        for (int i = 0; i < 500 && !testsupport::FileExists(m_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::FileExists(m_record) ? testsupport::ReadFile(m_record) : std::string();
    }

    std::string m_folder;
    std::string m_record;
};

// The first receiver refuses, the second takes the request and the third must not be asked. This
// rests on the listing keeping the order in which the receivers were made, which is checked first.
TEST_F(HandOver, TheFirstReceiverThatTakesItGetsItAndNothingStarts)
{
    CServedReceiver first(m_folder, false);
    CServedReceiver second(m_folder, true);
    CServedReceiver third(m_folder, true);
    EXPECT_EQ(ReadListing(m_folder), (std::vector<std::uint32_t> {first.Receiver().GetNumber(),
                                                                  second.Receiver().GetNumber(),
                                                                  third.Receiver().GetNumber()}));
    EXPECT_EQ(Send(Message("Hi there", std::nullopt)), SUCCESS_SUCCESS);
    const std::vector<std::vector<std::string>> handed = {{"mailto:?subject=Hi%20there"}};
    EXPECT_EQ(first.Got(), handed);
    EXPECT_EQ(second.Got(), handed);
    EXPECT_TRUE(third.Got().empty());
    // A command started by mistake would need a moment to leave its record; without the pause its
    // absence would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(testsupport::FileExists(m_record));

    // The entry points hand their command lines over in the same way.
    NewMail("quillbox  /mailto:a b?subject=x y&body=\xE9");
    // The quotes are resolved, but ReadMail escapes nothing, so the receiver gets the blank as it
    // is.
    ReadMail("quillbox \"/mailto:a b\"");
    // There is no "/mailto:" in this line, so nothing is handed over and the count below stays at
    // three.
    NewMail("quillbox a b");
    const auto got = second.Got();
    // One request each from Send, NewMail and ReadMail. It is an ASSERT because the lines below
    // index into the list.
    ASSERT_EQ(got.size(), 3u);
    // The two blanks behind "quillbox" make no empty argument, and the program name itself is not
    // sent. "?" and "&" stay, so the parameters can still be read.
    EXPECT_EQ(got[1], std::vector<std::string> {"/mailto:a%20b?subject=x%20y&body=%E9"});
    EXPECT_EQ(got[2], std::vector<std::string> {"/mailto:a b"});
}

// Refusal by a running receiver is not the same as having none: the result is a failure and the
// registered command must not start.
TEST_F(HandOver, WhenAllRefuseTheRequestIsDroppedAndAnswersFailure)
{
    CServedReceiver only(m_folder, false);
    EXPECT_EQ(Send(Message("x", std::nullopt)), MAPI_E_FAILURE);
    // The receiver was asked exactly once; a refusal is not followed by another try.
    EXPECT_EQ(only.Got().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(testsupport::FileExists(m_record));
}

TEST_F(HandOver, WithNoReceiverTheRegisteredCommandStarts)
{
    // An entry left from an earlier test would make this test another case, so it stops here if
    // there is one.
    ASSERT_TRUE(ReadListing(m_folder).empty());
    MapiMessage message = Message("Hi there", "a b", {"/tmp/x y"});
    EXPECT_EQ(MAPISendMail(0, 0, &message, 0, 0), SUCCESS_SUCCESS);
    // The script writes one line for each argument, so a single line shows that the whole address
    // arrived as one argument.
    EXPECT_EQ(Started(), "mailto:?subject=Hi%20there&body=a%20b&x-att=/tmp/x%20y\n");
}

TEST_F(HandOver, AGoneReceiverIsTakenOffTheListingNeverTrusted)
{
    // A listing left by a receiver whose process ended, and its socket file.
    testsupport::WriteFile(m_folder + "/" + kListingName, FormatListing({42}));
    // A plain file under the socket's name: the path exists, but nothing can answer there.
    testsupport::WriteFile(m_folder + "/handover-42.sock", "");
    {
        CServedReceiver live(m_folder, true);
        // A new receiver adds itself behind the stale 42 and does not remove it; that happens only
        // when a client tries it.
        EXPECT_EQ(ReadListing(m_folder), (std::vector<std::uint32_t> {42, live.Receiver().GetNumber()}));
        // The client tries 42 first, fails, takes it off the listing and goes on to the live
        // receiver, so one call both delivers the request and tidies the listing.
        EXPECT_TRUE(HandOverToProgram({"quillbox", "mailto:x"}));
        EXPECT_EQ(ReadListing(m_folder), (std::vector<std::uint32_t> {live.Receiver().GetNumber()}));
        EXPECT_EQ(live.Got(), (std::vector<std::vector<std::string>> {{"mailto:x"}}));
    }
    // A receiver that ended is off the listing; one listed and gone makes no
    // running program, so the command starts.
    EXPECT_TRUE(ReadListing(m_folder).empty());
    // This time the listing holds nothing but a gone receiver, and 43 has no socket file at all.
    // After it is removed nobody is left, which must count as no running program.
    testsupport::WriteFile(m_folder + "/" + kListingName, FormatListing({43}));
    EXPECT_EQ(Send(Message("s", std::nullopt)), SUCCESS_SUCCESS);
    EXPECT_EQ(Started(), "mailto:?subject=s\n");
    EXPECT_TRUE(ReadListing(m_folder).empty());
}

// MAPISendMail works out the registered command before it looks for receivers. Even a live one
// that would take the request gets nothing when that command is unusable.
TEST_F(HandOver, WithoutAUsableRegisteredCommandNothingIsHandedOver)
{
    CServedReceiver live(m_folder, true);
    // The first entry has a command without a place for the address; the second has a good
    // command, but outside the [Desktop Entry] group.
    for (const std::string& entry : {std::string("[Desktop Entry]\nExec=quillbox %F\n"), std::string("[Other]\nExec=q %U\n")}) {
        testsupport::WriteFile(std::string(std::getenv("XDG_DATA_HOME")) + "/applications/" QBX_APP_ID ".desktop", entry);
        EXPECT_EQ(Send(Message("s", std::nullopt)), MAPI_E_FAILURE) << entry;
    }
    // With the entry gone and no other data folder to search, the command is empty.
    fs::remove(std::string(std::getenv("XDG_DATA_HOME")) + "/applications/" QBX_APP_ID ".desktop");
    EXPECT_EQ(Send(Message("s", std::nullopt)), MAPI_E_FAILURE);
    EXPECT_TRUE(live.Got().empty());
}

TEST_F(HandOver, AnotherUsersClientIsRefusedUnread)
{
    // Only root may switch to another user id, which setpriv does below.
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's client needs root to be made";
    CServedReceiver live(m_folder, true);
    // Open the way for the other user, so that only the receiver's own check
    // stands between them.
    std::vector<std::string> opened;
    // Goes from the hand-over folder up to /tmp. Mode 0711 lets the other user pass through each
    // folder without listing it.
    for (fs::path path = m_folder; path.string().size() > 1 && path != "/tmp"; path = path.parent_path()) {
        ::chmod(path.c_str(), 0711);
        opened.push_back(path.string());
    }
    const std::string socket = m_folder + "/handover-" + std::to_string(live.Receiver().GetNumber()) + ".sock";
    ::chmod(socket.c_str(), 0777);
    // The frame is well formed, so a refusal cannot come from its content.
    const std::string frame = FormatFrame({"mailto:x"});
    std::string out;
    // The client runs as user 65534. It ends with 1 if it cannot connect and with 0 otherwise,
    // whatever the receiver answers.
    const int code = testsupport::RunProcess(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QBX_PYTHON3, "-c",
         "import socket, sys\n"
         "s = socket.socket(socket.AF_UNIX)\n"
         "try:\n"
         "    s.connect(sys.argv[1])\n"
         "except OSError as e:\n"
         "    print('no connection', e)\n"
         "    sys.exit(1)\n"
         // Closed unread, the socket may break the sending as well.
         "try:\n"
         "    s.sendall(bytes.fromhex(sys.argv[2]))\n"
         "    print('answered', repr(s.recv(1)))\n"
         "except (BrokenPipeError, ConnectionResetError):\n"
         "    print('answered', repr(b''))\n",
         socket, [&] {
             // The frame travels as hexadecimal text, because a program argument cannot hold zero
             // bytes.
             std::string h;
             for (unsigned char c : frame) {
                 static const char d[] = "0123456789abcdef";
                 h += d[c >> 4];
                 h += d[c & 15];
             }
             return h;
         }()},
        &out);
    // The folders go back to 0700 before the results are checked, so later tests find them closed
    // again.
    for (const std::string& path : opened)
        ::chmod(path.c_str(), 0700);
    // Zero proves that the connection was made, so it was the receiver and not a folder's mode
    // that turned the client away.
    EXPECT_EQ(code, 0) << out;
    // An empty answer means that the connection was closed without a reply byte.
    EXPECT_EQ(out, "answered b''\n");
    EXPECT_TRUE(live.Got().empty());
    EXPECT_EQ(live.Receiver().GetRefused(), 1);
}

}  // namespace

namespace {

// An expected value of nothing means that ParseMailto must refuse the text, which differs from a
// request with all fields empty.
struct ComposeRow {
    std::string name;
    std::string uri;
    std::optional<sendtolib::ComposeRequest> expected;
};

class ComposeRequestRows : public ::testing::TestWithParam<ComposeRow> {};

}  // namespace

namespace sendtolib {
// GoogleTest finds this printer by the namespace of its argument, so it has to stand in sendtolib
// and not in the unnamed namespace. It prints only the number of files, so two requests that
// differ just in a path look alike in a failure message.
void PrintTo(const sendtolib::ComposeRequest& r, std::ostream* os)
{
    *os << "to=" << r.to << " cc=" << r.cc << " bcc=" << r.bcc << " subject=" << r.subject << " body=" << r.body
        << " files=" << r.attachments.size();
}
}  // namespace sendtolib

namespace {

TEST_P(ComposeRequestRows, ReadsTheAddress)
{
    EXPECT_EQ(sendtolib::ParseMailto(GetParam().uri), GetParam().expected);
}

// The parameters are ordered by how often the rows need them, not as in ComposeRequest: files come
// before cc and bcc here. The braces below must follow the order of the struct.
sendtolib::ComposeRequest Request(std::string to, std::string subject = {}, std::string body = {},
                               std::vector<std::string> files = {}, std::string cc = {}, std::string bcc = {})
{
    return {std::move(to), std::move(cc), std::move(bcc), std::move(subject), std::move(body), std::move(files)};
}

// Addresses from "to" are added behind those of the path with ", ", while the path's own comma
// stays as written. A single "%E9" is no valid UTF-8 and comes back as the two bytes C3 A9;
// "%C3%A9" already is and stays. In "50%%20off" the first "%" starts no escape and is kept, then
// "%20" gives the blank. The empty piece behind a final "&" is no error.
INSTANTIATE_TEST_SUITE_P(
    Rows, ComposeRequestRows,
    ::testing::Values(
        ComposeRow {"AnAddressAlone", "mailto:ann@example.org", Request("ann@example.org")},
        ComposeRow {"TheSchemesCaseAndTheSlashedForm", "/MAILTO:ann@example.org?Subject=Hi", Request("ann@example.org", "Hi")},
        ComposeRow {"EveryHeader",
                    "mailto:a@x.org,b@x.org?to=c@x.org&cc=d@x.org&bcc=e@x.org&subject=Hi%20there&body=L1%0D%0AL2",
                    Request("a@x.org,b@x.org, c@x.org", "Hi there", "L1\r\nL2", {}, "d@x.org", "e@x.org")},
        ComposeRow {"WhatXdgEmailWrites", "mailto:ann@example.org?subject=S&body=B&attach=%2Ftmp%2Fa%20b.txt&",
                    Request("ann@example.org", "S", "B", {"/tmp/a b.txt"})},
        ComposeRow {"TheMailLibrarysList", "mailto:?x-att=C:\\a%20b.txt;%20/c.doc", Request("", "", "", {"C:\\a b.txt", "/c.doc"})},
        ComposeRow {"AFileUrl", "mailto:?attachment=file:///tmp/x", Request("", "", "", {"/tmp/x"})},
        ComposeRow {"ALegacyByte", "mailto:?subject=caf%E9", Request("", "caf\xC3\xA9")},
        ComposeRow {"Utf8", "mailto:?subject=%C3%A9t%C3%A9", Request("", "\xC3\xA9t\xC3\xA9")},
        ComposeRow {"APercentThatStartsNoEscape", "mailto:?subject=50%%20off", Request("", "50% off")},
        ComposeRow {"UnknownHeadersAreLeftOut", "mailto:a@x.org?in-reply-to=%3Cm%3E&keywords=k", Request("a@x.org")},
        ComposeRow {"AHeaderWithoutEquals", "mailto:a@x.org?subject", std::nullopt},
        ComposeRow {"AHeaderWithoutName", "mailto:a@x.org?=x", std::nullopt},
        ComposeRow {"AnotherScheme", "http://example.org/", std::nullopt},
        ComposeRow {"APath", "/home/ann/d.wd3", std::nullopt}),
    RowName<ComposeRow>);

}  // namespace
