/*
 * Starts the servers that mail tests talk to, a dovecot for POP3 and a Python script for SMTP, and
 * reads back what they stored or logged. Both constructors pick a free port, spawn the server and
 * poll for a file that marks it ready, trying again on a port clash. Both server destructors stop
 * the child before the member folder with its files is deleted. The certificates are made once per
 * process and shared.
 */
#include "platform/mailwire/tests/servers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mailtest {

namespace {

// Debian's own interpreter: the python3-* packages live there.
constexpr const char* kPython = "/usr/bin/python3";
constexpr uid_t kMailUid = 65534;  // nobody: dovecot refuses uid 0 for mail

// A file that cannot be opened gives an empty string, so a log can be asked for before the server
// has written one.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Starts a program as our child. It gets SIGTERM when this process ends,
// even by a crash or a time-out's SIGKILL, so no server outlives its test.
long Spawn(const std::vector<std::string>& argv, const std::string& outputFile)
{
    // Built before the fork, because allocating memory in the child is not async-signal-safe. The
    // pointers borrow the strings of argv. execve does not search PATH, so the first argument must
    // be a full path.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const char* out = outputFile.empty() ? "/dev/null" : outputFile.c_str();
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never come. A
        // changed parent id shows that case, and the child gives up.
        if (::getppid() != parent)
            ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY);
        int output = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || output < 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    // A program that cannot be executed still yields a valid id here; the failure shows later as
    // exit code 127.
    return pid;
}

// Servers start in the background; this waits (a few seconds at most) until
// they answer.
template <class Ready>
bool WaitUntil(Ready ready)
{
    // The steady clock keeps the limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Ends a child that we started, by its id: politely first.
void Stop(long pid)
{
    // kill treats 0 and negative ids as process groups or as every process, so the "not started"
    // values 0 and -1 must stop here.
    if (pid <= 0)
        return;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // waitpid both tests for the end and reaps the child. After that the id may belong to another
    // process, so a child must not be stopped again once it has been reaped.
    if (!WaitUntil([&] { return ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) == pid; })) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
}

// Run by a user other than root, the files stay the user's, as the server
// that runs as the user wants them: a refusal is no failure.
void GiveToMail(const char* path)
{
    if (::chown(path, kMailUid, kMailUid) != 0)
        return;
}

// The iterator does not yield the top folder itself, so that one is handed over first.
void ChownTree(const std::string& path)
{
    GiveToMail(path.c_str());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        GiveToMail(entry.path().c_str());
}

// Maildir file names carry flags after a colon once dovecot has seen them.
std::string BaseName(const std::string& fileName)
{
    // For example "1000000007.M7P1.quillbox-test:2,S" loses ":2,S". Without a colon, find gives
    // npos and the whole name is kept.
    return fileName.substr(0, fileName.find(':'));
}

}  // namespace

// Waits for the program to end and gives its exit code, or -1 when it could not be forked or was
// ended by a signal. Output and error text both go to outputFile, or to /dev/null when that is
// empty.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile)
{
    long pid = Spawn(argv, outputFile);
    if (pid < 0)
        return -1;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 lets the kernel choose; getsockname then tells which port it was. The socket
// is closed again, so the number is only a candidate: another process may take it before the
// caller's server does, which is why the constructors retry.
int FindFreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Unlike FindFreePort this keeps the socket open, so the port stays taken. The caller owns the
// returned descriptor and must close it.
int ListenOnLoopback(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::listen(listener, 8);
    return listener;
}

CServerFolder::CServerFolder(const std::string& hint)
{
    // Not under the test's own root (mode 0700): the servers' own users must
    // reach these folders.
    const char* base = std::getenv("QBX_TEST_TMP");
    // mkdtemp replaces the six X in place, so afterwards pattern holds the real path. It creates
    // the folder with mode 0700, hence the chmod that follows.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qbx-" + hint + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a server folder");
    ::chmod(pattern.c_str(), 0755);
    m_sPath = pattern;
}

CServerFolder::~CServerFolder()
{
    // The variable counts as set even when its value is empty. The error_code overload below keeps
    // a failed deletion from throwing out of the destructor.
    if (std::getenv("QBX_KEEP_TEST_FOLDERS"))
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_sPath, ignored);
}

const CTestCertificates& CTestCertificates::Get()
{
    // Declared before the certificates so that it exists while they are made and is destroyed
    // after them. If making them throws, the next call tries again in the same folder.
    static CServerFolder folder("certs");
    static CTestCertificates certificates = [] {
        const std::string& dir = folder.GetPath();
        CTestCertificates c;
        c.caFile = dir + "/ca.pem";
        std::string caKey = dir + "/ca.key";
        auto run = [&](const std::vector<std::string>& argv) {
            if (RunProgram(argv, dir + "/openssl.log") != 0)
                throw std::runtime_error("openssl failed: " + ReadFile(dir + "/openssl.log"));
        };
        run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", caKey, "-out", c.caFile, "-days", "3", "-subj", "/CN=Quillbox Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        // Makes a key and a request, then has the CA sign it. The alternative names go in through
        // the extension file at signing time, since openssl does not copy them from a request by
        // default.
        auto issue = [&](const std::string& name, const std::string& altNames, std::string& cert, std::string& key) {
            key = dir + "/" + name + ".key";
            cert = dir + "/" + name + ".pem";
            std::string request = dir + "/" + name + ".csr";
            std::string extensions = dir + "/" + name + ".ext";
            WriteFile(extensions, "subjectAltName=" + altNames + "\nextendedKeyUsage=serverAuth\n");
            run({"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", key, "-out", request, "-subj", "/CN=" + name});
            run({"/usr/bin/openssl", "x509", "-req", "-in", request, "-CA", c.caFile, "-CAkey", caKey,
                 "-CAcreateserial", "-out", cert, "-days", "3", "-extfile", extensions});
            ::chmod(key.c_str(), 0644);
        };
        // Both certificates come from the same CA. The first matches the loopback address on which
        // dovecot listens; the second names another host, so a client that trusts the CA still
        // finds a name mismatch at 127.0.0.1.
        issue("server", "IP:127.0.0.1", c.serverCert, c.serverKey);
        issue("other", "DNS:other.invalid", c.otherCert, c.otherKey);
        return c;
    }();
    return certificates;
}

// Both port members must be set before this is called. The "<" before a path makes dovecot read
// the value from that file, and %n is the user name without a domain. GetUids builds its strings
// to match pop3_uidl_format, so the two must change together.
std::string CDovecotServer::MakeConfig(const std::string& dir, const std::string& certificate,
                                       const std::string& key) const
{
    return
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "base_dir = " + dir + "/base\n"
        "state_dir = " + dir + "/state\n"
        "log_path = " + dir + "/dovecot.log\n"
        "default_login_user = dovenull\n"
        "default_internal_user = dovecot\n"
        "first_valid_uid = 1\n"
        "disable_plaintext_auth = no\n"
        "auth_mechanisms = plain login\n"
        "auth_failure_delay = 0\n"
        "stats_writer_socket_path =\n"
        "mail_location = maildir:~/Maildir\n"
        "pop3_uidl_format = %08Xu%08Xv\n"
        "ssl = yes\n"
        "ssl_cert = <" + certificate + "\n"
        "ssl_key = <" + key + "\n"
        // One file per user: dovecot rereads a changed file at most once a
        // second, but opens a file it has not seen yet at once.
        "passdb {\n  driver = passwd-file\n  args = scheme=SHA512-CRYPT " + dir + "/users/%n\n}\n"
        "userdb {\n  driver = passwd-file\n  args = " + dir + "/users/%n\n}\n"
        "service pop3-login {\n"
        "  inet_listener pop3 {\n    port = " + std::to_string(m_nPort) + "\n  }\n"
        "  inet_listener pop3s {\n    port = " + std::to_string(m_nTlsPort) + "\n    ssl = yes\n  }\n"
        "}\n";
}

CDovecotServer::CDovecotServer(const std::string& certificate, const std::string& key) : m_folder("dovecot")
{
    const CTestCertificates& certificates = CTestCertificates::Get();
    const std::string& dir = m_folder.GetPath();
    std::filesystem::create_directories(dir + "/base");
    std::filesystem::create_directories(dir + "/state");
    std::filesystem::create_directories(dir + "/home");
    std::filesystem::create_directories(dir + "/users");
    ::chmod((dir + "/home").c_str(), 0755);
    ::chmod((dir + "/users").c_str(), 0755);
    // A free port can be taken by someone else before the server binds it;
    // then the start is tried again on other ports.
    for (int attempt = 1;; ++attempt) {
        m_nPort = FindFreePort();
        // FindFreePort has released the first port by now and may hand out the same number again.
        do {
            m_nTlsPort = FindFreePort();
        } while (m_nTlsPort == m_nPort);
        WriteFile(dir + "/dovecot.conf", MakeConfig(dir, certificate.empty() ? certificates.serverCert : certificate,
                                                    key.empty() ? certificates.serverKey : key));
        // In the foreground: the master stays our child.
        m_nMasterPid = Spawn({"/usr/sbin/dovecot", "-F", "-c", dir + "/dovecot.conf"}, dir + "/start.log");
        if (m_nMasterPid < 0)
            throw std::runtime_error("cannot run dovecot");
        // The master writes its pid file once its listeners are bound;
        // connections made from then on wait until a login process takes
        // them. (A probing connection would keep a login process busy and
        // slow the shutdown.)
        bool exited = false;
        // Polling ends as soon as the child exits. The lambda must not run again after it has
        // reaped the child, as waitpid would then fail and reset exited. The result is ignored
        // because the state is checked again below.
        WaitUntil([&] {
            exited = ::waitpid(static_cast<pid_t>(m_nMasterPid), nullptr, WNOHANG) == m_nMasterPid;
            return exited || std::filesystem::exists(dir + "/base/master.pid");
        });
        if (!exited && std::filesystem::exists(dir + "/base/master.pid"))
            break;
        std::string log = ReadFile(dir + "/start.log") + GetLog();
        // A throwing constructor does not run the destructor, so a child that is still alive has
        // to be ended here. One that exited has already been reaped.
        if (!exited)
            Stop(m_nMasterPid);
        m_nMasterPid = 0;
        // Only a taken port is worth another try, and the third failure is final. Other errors
        // throw at once with the log text.
        if (attempt == 3 || log.find("Address already in use") == std::string::npos)
            throw std::runtime_error("dovecot did not start: " + log);
        // A master.pid left by the failed attempt would make the next one look ready too early.
        std::filesystem::remove_all(dir + "/base");
        std::filesystem::create_directories(dir + "/base");
    }
}

CDovecotServer::~CDovecotServer()
{
    Stop(m_nMasterPid);
}

std::string CDovecotServer::MailDir(const std::string& user) const
{
    return m_folder.GetPath() + "/home/" + user + "/Maildir";
}

// The mail folders come first and the passwd file last, since that file is what makes the user
// known to dovecot.
void CDovecotServer::AddUser(const std::string& user, const std::string& password)
{
    std::string home = m_folder.GetPath() + "/home/" + user;
    for (const char* sub : {"new", "cur", "tmp"})
        std::filesystem::create_directories(home + "/Maildir/" + sub);
    ChownTree(home);
    std::string hashFile = m_folder.GetPath() + "/hash.txt";
    if (RunProgram({"/usr/bin/doveadm", "pw", "-s", "SHA512-CRYPT", "-p", password}, hashFile) != 0)
        throw std::runtime_error("doveadm pw failed");
    std::string stored = ReadFile(hashFile);
    // Cuts the line ending that would split the passwd entry. If there is nothing else in the
    // text, npos + 1 is 0 and everything is erased.
    stored.erase(stored.find_last_not_of("\r\n") + 1);
    std::string path = m_folder.GetPath() + "/users/" + user;
    // The fields are name, hash, uid, gid, an empty comment, home and an empty shell. Renaming
    // within the folder swaps the file in whole, so dovecot cannot read half an entry.
    WriteFile(path + ".new", user + ":" + stored + ":" + std::to_string(kMailUid) + ":" + std::to_string(kMailUid) +
                                 "::" + home + "::\n");
    ::chmod((path + ".new").c_str(), 0644);
    std::filesystem::rename(path + ".new", path);
}

void CDovecotServer::AddMessage(const std::string& user, const std::string& bytes)
{
    char name[64];
    // One counter serves all users. Message 7 is named "1000000007.M7P1.quillbox-test"; the
    // fixed-width start makes name order equal delivery order, on which GetMessages and GetUids
    // rely.
    int number = ++m_nMessages;
    std::snprintf(name, sizeof name, "%010d.M%dP1.quillbox-test", 1000000000 + number, number);
    // Maildir delivery writes in tmp and renames into new, so the server sees complete messages
    // only. The owner is set before the rename for the same reason.
    std::string temp = MailDir(user) + "/tmp/" + name;
    WriteFile(temp, bytes);
    GiveToMail(temp.c_str());
    std::filesystem::rename(temp, MailDir(user) + "/new/" + name);
}

std::vector<std::string> CDovecotServer::GetMessages(const std::string& user) const
{
    // Directory order is unspecified, so the map sorts by name. Without the flags in the key, a
    // message keeps its place when dovecot moves it from new to cur.
    std::map<std::string, std::string> byName;
    for (const char* sub : {"new", "cur"}) {
        for (const auto& entry : std::filesystem::directory_iterator(MailDir(user) + "/" + sub))
            byName[BaseName(entry.path().filename().string())] = ReadFile(entry.path().string());
    }
    std::vector<std::string> messages;
    for (auto& [name, bytes] : byName)
        messages.push_back(bytes);
    return messages;
}

// Needs the list that dovecot keeps in the mailbox; without it the header has no validity and this
// throws. The order is by base name as in GetMessages, so equal positions mean the same message
// when both hold the same set.
std::vector<std::string> CDovecotServer::GetUids(const std::string& user) const
{
    // "3 V<validity> N<next> ..." then one "<uid> [fields] :<file name>" per message.
    std::istringstream list(ReadFile(MailDir(user) + "/dovecot-uidlist"));
    std::string header;
    std::getline(list, header);
    size_t v = header.find(" V");
    if (v == std::string::npos)
        throw std::runtime_error("no UID validity in dovecot-uidlist");
    unsigned long validity = std::strtoul(header.c_str() + v + 2, nullptr, 10);
    std::map<std::string, unsigned long> byName;
    std::string line;
    while (std::getline(list, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // A line "12 :1000000007.M7P1.quillbox-test" gives UID 12, as strtoul stops at the space.
        // The first colon ends the fields; BaseName cuts a later one that starts the flags.
        byName[BaseName(line.substr(colon + 1))] = std::strtoul(line.c_str(), nullptr, 10);
    }
    std::vector<std::string> uids;
    for (auto& [name, uid] : byName) {
        char text[32];
        // UID 12 with validity 255 gives "0000000c000000ff".
        std::snprintf(text, sizeof text, "%08lx%08lx", uid, validity);
        uids.push_back(text);
    }
    return uids;
}

std::string CDovecotServer::GetLog() const
{
    return ReadFile(m_folder.GetPath() + "/dovecot.log");
}

int CDovecotServer::CountLogins(const std::string& user) const
{
    std::string log = GetLog();
    // The closing bracket keeps a user "ann" from also counting the logins of "anna".
    std::string needle = "Login: user=<" + user + ">";
    int count = 0;
    for (size_t pos = log.find(needle); pos != std::string::npos; pos = log.find(needle, pos + 1))
        ++count;
    return count;
}

// Credentials, a refusal text and a certificate are passed to the script only when asked for. The
// constructor returns from inside the loop once the file "ready" exists and the child still runs.
CSmtpServer::CSmtpServer(const Options& options, const std::string& refuseText) : m_folder("smtp")
{
    const std::string& dir = m_folder.GetPath();
    for (int attempt = 1;; ++attempt) {
        m_nPort = FindFreePort();
        std::vector<std::string> argv = {kPython, MAILTEST_SCRIPT_DIR "/smtp_server.py", "--port",
                                         std::to_string(m_nPort), "--folder", dir};
        if (!options.user.empty())
            argv.insert(argv.end(), {"--user", options.user, "--password", options.password});
        if (!refuseText.empty())
            argv.insert(argv.end(), {"--refuse", refuseText});
        if (options.startTls) {
            const CTestCertificates& certificates = CTestCertificates::Get();
            argv.insert(argv.end(), {"--cert", certificates.serverCert, "--key", certificates.serverKey});
        }
        m_nPid = Spawn(argv, dir + "/server.log");
        if (m_nPid < 0)
            throw std::runtime_error("cannot run " + std::string(kPython));
        bool exited = false;
        WaitUntil([&] {
            exited = ::waitpid(static_cast<pid_t>(m_nPid), nullptr, WNOHANG) == m_nPid;
            return exited || std::filesystem::exists(dir + "/ready");
        });
        if (!exited && std::filesystem::exists(dir + "/ready"))
            return;
        std::string log = ReadFile(dir + "/server.log");
        if (!exited)
            Stop(m_nPid);
        m_nPid = 0;
        // Left without its first letter, the search text matches both "Address" and "address".
        if (attempt == 3 || log.find("ddress already in use") == std::string::npos)
            throw std::runtime_error("the SMTP server did not start: " + log);
    }
}

CSmtpServer::~CSmtpServer()
{
    Stop(m_nPid);
}

// Each message is a pair of files with one stem. The .env file holds the sender, the recipients
// parted by spaces and the peer, a line each; the .eml file holds the content. Results are sorted
// by stem as text, and a missing line leaves its field empty.
std::vector<CSmtpServer::Received> CSmtpServer::GetReceived() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.GetPath())) {
        std::string name = entry.path().filename().string();
        // The size test keeps the subtraction from wrapping around and skips a file named just
        // ".env".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".env") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(names.begin(), names.end());
    std::vector<Received> received;
    for (const std::string& name : names) {
        Received r;
        std::istringstream envelope(ReadFile(m_folder.GetPath() + "/" + name + ".env"));
        std::getline(envelope, r.sender);
        std::string recipients;
        std::getline(envelope, recipients);
        std::istringstream words(recipients);
        for (std::string word; words >> word;)
            r.recipients.push_back(word);
        std::getline(envelope, r.peer);
        r.content = ReadFile(m_folder.GetPath() + "/" + name + ".eml");
        received.push_back(std::move(r));
    }
    return received;
}

}  // namespace mailtest
