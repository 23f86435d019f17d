// The update server against a real update site: python3's http.server in
// an ssl context on 127.0.0.1 (servers/patchwatch/tests/update_server.py)
// with a certificate of a CA made here by openssl, both run by the test.
#include "platform/com/com.h"
#include "platform/curlcalls/transferpolicy.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/refcounted.h"
#include "servers/patchwatch/IUpdateMgr.h"
#include "servers/patchwatch/UpdateMgr.h"
#include "servers/patchwatch/UpdateMgr_p.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

using testsupport::FileExists;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::SplitLines;
using testsupport::WriteFile;

// A CA, a certificate it signed for 127.0.0.1 and one for another name,
// made once per process.
struct CCertificates {
    // Paths of PEM files rather than their contents, as the server process and curl both take file
    // names. The CA's own key stays local to Get, since nothing is signed after that.
    std::string ca, cert, key, otherCert, otherKey;
    static const CCertificates& Get()
    {
        // A function's static is initialised under a lock at the first call, so openssl runs once
        // however many sites ask. When a command fails the exception leaves it uninitialised, and
        // the next call starts over in a new folder.
        static const CCertificates made = [] {
            CCertificates c;
            const std::string dir = MakeTempFolder("certs");
            c.ca = dir + "/ca.pem";
            const std::string caKey = dir + "/ca.key";
            const auto run = [&](const std::vector<std::string>& argv) {
                std::string output;
                if (RunProcess(argv, &output) != 0)
                    throw std::runtime_error("openssl failed: " + output);
            };
            // The CA signs itself. It needs CA:TRUE and keyCertSign, or verifiers refuse the
            // certificates under it, and -nodes leaves the key without a passphrase that openssl
            // would otherwise prompt for.
            run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", caKey, "-out", c.ca, "-days", "3", "-subj", "/CN=Update Test CA", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
            // Fills cert and key with the paths it makes. Key and request come first, then the CA
            // signs the request. The alternative name is given at signing through -extfile,
            // because by default "openssl x509 -req" does not take extensions over from a request.
            const auto issue = [&](const std::string& name, const std::string& altNames, std::string& cert,
                                   std::string& key) {
                key = dir + "/" + name + ".key";
                cert = dir + "/" + name + ".pem";
                const std::string request = dir + "/" + name + ".csr";
                const std::string extensions = dir + "/" + name + ".ext";
                WriteFile(extensions, "subjectAltName=" + altNames + "\nextendedKeyUsage=serverAuth\n");
                run({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", key, "-out", request, "-subj", "/CN=" + name});
                run({"/usr/bin/openssl", "x509", "-req", "-in", request, "-CA", c.ca, "-CAkey", caKey,
                     "-CAcreateserial", "-out", cert, "-days", "3", "-extfile", extensions});
            };
            issue("site", "IP:127.0.0.1", c.cert, c.key);
            issue("other", "DNS:other.invalid", c.otherCert, c.otherKey);
            return c;
        }();
        return made;
    }
};

// One server process with a folder of its own for each object, so the request log of a test holds
// nothing from another test. Files may be published before or after the server starts, as they are
// written straight into the folder.
class CUpdateSite {
public:
    enum class Kind { Trusted, OtherName, Plain };
    // m_log is built from m_folder and so relies on m_folder being declared first. The log lies
    // beside the folder, not in it, and thus is not among the files of the site.
    explicit CUpdateSite(Kind kind = Kind::Trusted) : m_folder(MakeTempFolder("site")), m_log(m_folder + ".log")
    {
        std::vector<std::string> argv{"/usr/bin/python3", QBX_UPDATE_SERVER, m_folder, m_log};
        const CCertificates& certificates = CCertificates::Get();
        if (kind == Kind::Trusted) {
            argv.push_back(certificates.cert);
            argv.push_back(certificates.key);
        } else if (kind == Kind::OtherName) {
            argv.push_back(certificates.otherCert);
            argv.push_back(certificates.otherKey);
        }
        // Plain passes no certificate arguments to the server and changes the scheme, so Url
        // always fits what was started.
        m_scheme = kind == Kind::Plain ? "http" : "https";
        m_process = std::make_unique<testsupport::CChildProcess>(argv);
        // The first line the server prints is its port. Reading it here makes the constructor wait
        // for the server, and Url has no usable port before that.
        m_port = m_process->ReadLine();
    }
    std::string Url(const std::string& path) const { return m_scheme + "://127.0.0.1:" + m_port + path; }
    void Publish(const std::string& name, const std::string& bytes = "installer") const
    {
        WriteFile(m_folder + "/" + name, bytes);
    }
    // One line for each request, in order of arrival. A log that does not exist yet reads as no
    // requests, which lets tests poll this from the start.
    std::vector<std::string> Requests() const { return FileExists(m_log) ? SplitLines(ReadFile(m_log)) : std::vector<std::string>{}; }

private:
    std::string m_folder;
    std::string m_log;
    std::string m_scheme;
    std::unique_ptr<testsupport::CChildProcess> m_process;
    std::string m_port;
};

// Receives the manager's events on the manager's worker thread and hands them to the test thread
// through m_mutex and m_cv. The events are only appended, so Count tells how many came in all.
class CUpdateSink final : public CRefCounted<_IUpdateMgrEvents> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__IUpdateMgrEvents}); }
    HRESULT CheckFinished(BOOL found, BSTR url) override { return Note("check", found, url); }
    HRESULT DownloadFinished(BOOL ok, BSTR file) override { return Note("download", ok, file); }

    // For a check that found something, text is the installer's URL. It is empty when nothing was
    // found and holds the reason when the check failed. For a finished download it is the
    // destination.
    struct Event {
        std::string kind;
        bool ok = false;
        std::string text;
    };
    // The first event, waiting up to a minute; kind empty when none came.
    Event Wait()
    {
        // The predicate covers an event that came before the wait as well as a wakeup without one.
        // The event is not removed, so a second Wait returns the same first event again.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return !m_events.empty(); });
        return m_events.empty() ? Event{} : m_events.front();
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }
    // Runs on the thread that fires the event. It is read without the lock, so set it before
    // starting the work.
    std::function<void()> onEvent;

private:
    HRESULT Note(const char* kind, BOOL ok, BSTR text)
    {
        // Called before the lock is taken, so a callback that blocks does not hold up Count or
        // Wait. It also means the event is recorded only after the callback has returned.
        if (onEvent)
            onEvent();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({kind, ok != FALSE, BstrToUtf8(text)});
        m_cv.notify_all();
        return S_OK;
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};

// Gives each test a fresh manager, made through its ProgID as a client would, with one sink
// advised. Work runs in the background, so a test starts it, waits on the sink, then calls
// WaitIdle before it reads the final state.
class UpdateCheckTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any check can start. The setting belongs to the process and not to the
        // manager, which is why TearDown has to reset it.
        curlcalls::SetTrustedAuthorities(CCertificates::Get().ca);
        RegisterPatchWatchClasses();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID("PatchWatch.UpdateMgr", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUpdateMgr,
                                   reinterpret_cast<void**>(&m_manager)),
                  S_OK);
        // Attach takes over the reference of the new object, where an assignment would add a
        // second one.
        m_sink.Attach(new CUpdateSink);
        ASSERT_EQ(m_manager->Advise(m_sink, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // The manager goes first, while m_sink still holds the sink it was advised with.
        // googletest also runs TearDown when SetUp failed, so m_manager may be null here.
        m_manager.Release();
        curlcalls::SetTrustedAuthorities("");
    }
    // Returns as soon as the work is accepted or refused. The string is freed right then, with the
    // check perhaps still running, so these tests also need the manager not to rely on the
    // caller's string afterwards.
    HRESULT Check(const std::string& folder, long major, long minor, BOOL automatic = FALSE)
    {
        BSTR url = SysAllocStringUtf8(folder);
        const HRESULT hr = m_manager->CheckForUpdate(url, major, minor, automatic);
        SysFreeString(url);
        return hr;
    }
    HRESULT Download(const std::string& url, const std::string& destination)
    {
        BSTR from = SysAllocStringUtf8(url);
        BSTR to = SysAllocStringUtf8(destination);
        const HRESULT hr = m_manager->DownloadFile(from, to);
        SysFreeString(from);
        SysFreeString(to);
        return hr;
    }
    long Minor()
    {
        // The getters below start from -1, a value no test expects, so one that returns S_OK
        // without writing is noticed.
        long minor = -1;
        EXPECT_EQ(m_manager->get_CurrentMinorVersion(&minor), S_OK);
        return minor;
    }
    long Percentage()
    {
        long percentage = -1;
        EXPECT_EQ(m_manager->GetPercentage(&percentage), S_OK);
        return percentage;
    }
    // The tests expect 0 when idle, 1 during a check and 2 during a download.
    long Action()
    {
        long action = -1;
        EXPECT_EQ(m_manager->GetCurrentAction(&action), S_OK);
        return action;
    }
    std::string FileName()
    {
        BSTR name = nullptr;
        EXPECT_EQ(m_manager->get_CurrentFileName(&name), S_OK);
        std::string text = BstrToUtf8(name);
        SysFreeString(name);
        return text;
    }
    // Waits until the work has ended (the event is fired before).
    void WaitIdle()
    {
        // Up to 6000 sleeps of 10 ms, about a minute. It gives up without a failure, so the
        // expectations after it are what reports work that never ended.
        for (int i = 0; i < 6000 && Action() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The log lines expected for the minors from..to, both included. The names come from
    // InstallerName itself, so a comparison checks which minors were asked for and in what order.
    // The form of the name is checked against a literal in ProgressGrowsByOnePerProbeFromTen.
    static std::vector<std::string> Probes(long major, long from, long to)
    {
        std::vector<std::string> probes;
        for (long minor = from; minor <= to; ++minor)
            probes.push_back("GET /site/" + patchwatch::InstallerName(major, minor));
        return probes;
    }

    CComPtr<IUpdateMgr> m_manager;
    CComPtr<CUpdateSink> m_sink;
    DWORD m_cookie = 0;
};

TEST_F(UpdateCheckTls, FindsTheNewestPublishedAndStopsNineAfterIt)
{
    CUpdateSite site;
    site.Publish("qb11_11_04.exe");
    site.Publish("qb11_11_07.exe", std::string(1 << 20, 'i'));   // cut off, not fetched
    site.Publish("qb11_12_09.exe");                               // another major
    // Start 2 is the version already there, so the first probe is 3. Minor 4 is found, 5 and 6 are
    // missing, and 7 is found. The count of misses begins again at each find, so probing ends at 7
    // + 9 = 16.
    ASSERT_EQ(Check(site.Url("/site/"), 11, 2, TRUE), S_OK);
    const CUpdateSink::Event event = m_sink->Wait();
    EXPECT_EQ(event.kind, "check");
    EXPECT_TRUE(event.ok);
    EXPECT_EQ(event.text, site.Url("/site/qb11_11_07.exe"));
    WaitIdle();
    EXPECT_EQ(site.Requests(), Probes(11, 3, 16));
    // After a find this is the newest minor found, not the last one probed, which was 16.
    EXPECT_EQ(Minor(), 7);
    EXPECT_EQ(FileName(), "qb11_11_07.exe");
    // The percentage follows the probes, not the result: 14 * 100 / 108 is 12 in whole numbers,
    // and it stays there although the check has finished.
    EXPECT_EQ(Percentage(), (16 - 2) * 100 / (110 - 2));
    // Check passed the BOOL TRUE, which is 1, while VARIANT_TRUE is -1, so the value has to be
    // converted on its way.
    VARIANT_BOOL automatic = VARIANT_FALSE;
    EXPECT_EQ(m_manager->get_Auto(&automatic), S_OK);
    EXPECT_EQ(automatic, VARIANT_TRUE);
}

struct NothingRow {
    const char* name;
    long start;
};

class UpdateCheckTlsNothing : public UpdateCheckTls, public ::testing::WithParamInterface<NothingRow> {};

// The stop after nine misses applies only once something was found. From 99 there are eleven
// misses, 100 to 110, and all of them are asked for. From 109 only 110 is left.
TEST_P(UpdateCheckTlsNothing, ProbesUpTo110)
{
    CUpdateSite site;
    site.Publish("qb11_03_99.exe");   // below the start: never asked for
    const long start = GetParam().start;
    ASSERT_EQ(Check(site.Url("/site/"), 3, start), S_OK);
    const CUpdateSink::Event event = m_sink->Wait();
    EXPECT_EQ(event.kind, "check");
    EXPECT_FALSE(event.ok);
    EXPECT_EQ(event.text, "");   // nothing failed
    WaitIdle();
    EXPECT_EQ(site.Requests(), Probes(3, start + 1, 110));
    // With nothing found this is the last minor probed, so it does not name an installer. Only the
    // event's flag tells the two cases apart.
    EXPECT_EQ(Minor(), 110);
    // The last probe reaches the end of the range from any start: for 105 it is (110 - 105) * 100
    // / (110 - 105).
    EXPECT_EQ(Percentage(), 100);
}

INSTANTIATE_TEST_SUITE_P(Rows, UpdateCheckTlsNothing,
                         ::testing::Values(NothingRow{"From105", 105}, NothingRow{"From109", 109},
                                           NothingRow{"From99", 99}),
                         [](const ::testing::TestParamInfo<NothingRow>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTls, ProgressGrowsByOnePerProbeFromTen)
{
    // From start 10 the range is exactly 100 minors, so the division leaves no remainder and each
    // probe is worth one percent.
    for (long minor = 11; minor <= 110; ++minor)
        EXPECT_EQ(patchwatch::CheckPercentage(minor, 10), minor - 10);
    EXPECT_EQ(patchwatch::InstallerName(11, 3), "qb11_11_03.exe");
}

struct RefusedRow {
    const char* name;
    CUpdateSite::Kind kind;
    // A part of the failure text that tells this refusal from others.
    const char* textHolds;
};

class UpdateCheckTlsRefused : public UpdateCheckTls, public ::testing::WithParamInterface<RefusedRow> {};

// Minor 1 is published and would be the first probe from 0, so a check that got through would
// report a find. A false result with a text therefore means the connection itself was refused.
TEST_P(UpdateCheckTlsRefused, FailsWithItsText)
{
    CUpdateSite site(GetParam().kind);
    site.Publish("qb11_05_01.exe");
    ASSERT_EQ(Check(site.Url("/site/"), 5, 0), S_OK);
    const CUpdateSink::Event event = m_sink->Wait();
    EXPECT_EQ(event.kind, "check");
    EXPECT_FALSE(event.ok);
    EXPECT_NE(event.text.find(GetParam().textHolds), std::string::npos) << event.text;
    EXPECT_LE(event.text.size(), 200u);
    WaitIdle();
    // The refusal has to come before any HTTP request is sent, so the log stays empty even though
    // the server is running.
    EXPECT_TRUE(site.Requests().empty());   // no request went
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateCheckTlsRefused,
    ::testing::Values(RefusedRow{"PlainHttp", CUpdateSite::Kind::Plain, "http"},
                      RefusedRow{"CertificateOfAnotherName", CUpdateSite::Kind::OtherName, "127.0.0.1"}),
    [](const ::testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTls, AnUntrustedCertificateFails)
{
    CUpdateSite site;
    site.Publish("qb11_01_01.exe");
    // The system's authorities do not know the test CA.
    curlcalls::SetTrustedAuthorities("");
    // The site's name and certificate match here, so what differs from a working check is only the
    // set of authorities. They are replaced after SetUp and before the check starts.
    ASSERT_EQ(Check(site.Url("/site/"), 1, 0), S_OK);
    const CUpdateSink::Event event = m_sink->Wait();
    EXPECT_EQ(event.kind, "check");
    EXPECT_FALSE(event.ok);
    EXPECT_NE(event.text.find("certificate"), std::string::npos) << event.text;
    WaitIdle();
    EXPECT_TRUE(site.Requests().empty());
}

// Terminate is called while a probe is under way. It has to return with the manager idle and the
// sink untouched, and the manager must be usable again afterwards.
TEST_F(UpdateCheckTls, OneWorkAtATimeAndTerminateFiresNothing)
{
    CUpdateSite site;
    ASSERT_EQ(Check(site.Url("/slow/"), 11, 2), S_OK);
    EXPECT_EQ(Action(), 1);
    // S_FALSE counts as success for SUCCEEDED, so a caller has to compare with S_OK to learn that
    // its work was not started.
    EXPECT_EQ(Check(site.Url("/site/"), 11, 2), S_FALSE);
    EXPECT_EQ(Download(site.Url("/site/x"), MakeTempFolder("d") + "/x"), S_FALSE);
    // Wait for the probe to be on its way.
    for (int i = 0; i < 6000 && site.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(site.Requests().size(), 1u);
    // The request is in the server's log by now, so Terminate interrupts a transfer in progress
    // and not a thread that has yet to begin. The limit is wide enough for a slow machine.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(m_manager->Terminate(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_EQ(Action(), 0);
    VARIANT_BOOL terminating = VARIANT_TRUE;
    EXPECT_EQ(m_manager->get_Terminating(&terminating), S_OK);
    EXPECT_EQ(terminating, VARIANT_FALSE);
    // Leaves time for an event that was wrongly still on its way to arrive before the count is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_sink->Count(), 0u);
    // Idle again: the next check runs.
    EXPECT_EQ(m_manager->Terminate(), S_OK);
    // Start 109 leaves a single probe, 110, so this check is short. Wait returns its event because
    // the ended check recorded none.
    ASSERT_EQ(Check(site.Url("/site/"), 11, 109), S_OK);
    EXPECT_EQ(m_sink->Wait().kind, "check");
}

TEST_F(UpdateCheckTls, TerminateHandlesWhatASinkSends)
{
    CUpdateSite site;
    site.Publish("qb11_02_03.exe");
    // The window procedure captures nothing and so counts in a static. The static outlives the
    // test, hence the reset for a repeated run in the same process.
    static std::atomic<int> s_handled{0};
    s_handled = 0;
    const HWND window = CreateMessageWindow([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER)
            ++s_handled;
        return 0;
    });
    std::atomic<bool> inEvent{false};
    // SendMessage to a window of another thread returns only when that thread has handled the
    // message. The callback uses locals of this test, so the work must be over before they go.
    m_sink->onEvent = [&] {
        inEvent = true;
        SendMessage(window, WM_USER, 0, 0);
    };
    ASSERT_EQ(Check(site.Url("/site/"), 2, 2), S_OK);
    // Sleeping handles no messages. Once inEvent is set, the worker's message can therefore be
    // handled only inside Terminate, which must serve sent messages while it waits or both threads
    // would wait for ever.
    for (int i = 0; i < 6000 && !inEvent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(inEvent);
    // The worker waits in its sink for this thread, which waits for it.
    EXPECT_EQ(m_manager->Terminate(), S_OK);
    EXPECT_EQ(s_handled, 1);
    EXPECT_EQ(Action(), 0);
    DestroyWindow(window);
}

// Each of these calls is refused before any work starts, so the manager stays idle and no event
// follows. A major of 100 would no longer fit the two digits of the name, and 111 is past
// kLastMinor.
TEST_F(UpdateCheckTls, NullsAndVersionsOutOfRangeChangeNothing)
{
    EXPECT_EQ(m_manager->CheckForUpdate(nullptr, 11, 2, FALSE), E_POINTER);
    EXPECT_EQ(Check("https://127.0.0.1:9/", -1, 2), E_INVALIDARG);
    EXPECT_EQ(Check("https://127.0.0.1:9/", 100, 2), E_INVALIDARG);
    EXPECT_EQ(Check("https://127.0.0.1:9/", 11, -1), E_INVALIDARG);
    EXPECT_EQ(Check("https://127.0.0.1:9/", 11, 111), E_INVALIDARG);
    BSTR text = SysAllocStringUtf8("x");
    EXPECT_EQ(m_manager->DownloadFile(nullptr, text), E_POINTER);
    EXPECT_EQ(m_manager->DownloadFile(text, nullptr), E_POINTER);
    SysFreeString(text);
    EXPECT_EQ(m_manager->get_Proxy(nullptr), E_POINTER);
    EXPECT_EQ(m_manager->get_CurrentFileName(nullptr), E_POINTER);
    EXPECT_EQ(Action(), 0);
    EXPECT_EQ(Minor(), 0);
    EXPECT_EQ(m_sink->Count(), 0u);
}

struct DownloadRow {
    const char* name;
    const char* path;
    bool ok;
    // Compared only in rows where ok is true.
    std::size_t size;
};

class UpdateCheckTlsDownload : public UpdateCheckTls, public ::testing::WithParamInterface<DownloadRow> {};

// The old file has other contents and is executable, so contents and mode both show which file is
// there in the end. On success the mode has no execute bits, as the new file does not inherit
// them. On failure both are unchanged.
TEST_P(UpdateCheckTlsDownload, WholeOrNothing)
{
    CUpdateSite site;
    site.Publish("qb11_11_08.exe", std::string(300000, 'q'));
    const std::string folder = MakeTempFolder("down");
    const std::string destination = folder + "/setup.bin";
    // A file there before, executable: replaced whole or kept as it was.
    WriteFile(destination, "old");
    ::chmod(destination.c_str(), 0755);
    ASSERT_EQ(Download(site.Url(GetParam().path), destination), S_OK);
    EXPECT_EQ(Action(), 2);
    const CUpdateSink::Event event = m_sink->Wait();
    EXPECT_EQ(event.kind, "download");
    EXPECT_EQ(event.ok, GetParam().ok) << event.text;
    WaitIdle();
    struct stat status {};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0111, GetParam().ok ? 0u : 0111u);
    if (GetParam().ok) {
        EXPECT_EQ(event.text, destination);
        EXPECT_EQ(ReadFile(destination).size(), GetParam().size);
    } else {
        EXPECT_EQ(ReadFile(destination), "old");
    }
    // Nothing else is left in the folder.
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"setup.bin"}));
}

// An answer without a length is still accepted when it ends properly, but one that stops early is
// not, whether it had a length or came in chunks. Minor 9 is not published, so the last row also
// shows that an error answer is not saved as the file.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateCheckTlsDownload,
                         ::testing::Values(DownloadRow{"Whole", "/site/qb11_11_08.exe", true, 300000},
                                           DownloadRow{"WithoutLength", "/whole/unsized", true, 5000},
                                           DownloadRow{"CutShortOfItsLength", "/cut/announced", false, 0},
                                           DownloadRow{"CutShortChunked", "/cut/chunked", false, 0},
                                           DownloadRow{"NotThere", "/site/qb11_11_09.exe", false, 0}),
                         [](const ::testing::TestParamInfo<DownloadRow>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTls, ANewDownloadIsTheOwnersOnly)
{
    CUpdateSite site;
    site.Publish("qb11_11_08.exe", "bytes");
    const std::string destination = MakeTempFolder("down") + "/new.bin";
    ASSERT_EQ(Download(site.Url("/site/qb11_11_08.exe"), destination), S_OK);
    EXPECT_TRUE(m_sink->Wait().ok);
    WaitIdle();
    struct stat status {};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    // Read and write for the owner and nothing for others, here with no earlier file at the
    // destination whose mode could play a part.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Percentage(), 100);
}

}  // namespace
