#include "servers/patchwatch/UpdateMgr.h"

#include "platform/com/connpoint.h"
#include "platform/curlcalls/transferpolicy.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/workerwait.h"
#include "servers/patchwatch/IUpdateMgr.h"
#include "servers/patchwatch/UpdateMgr_p.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace patchwatch {

std::string InstallerName(long major, long minor)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02ld_%02ld%s", kInstallerPrefix, major, minor, kInstallerExtension);
    return name;
}

long CheckPercentage(long probed, long start)
{
    return start >= kLastMinor ? 100 : (probed - start) * 100 / (kLastMinor - start);
}

namespace {

constexpr std::size_t kMaxErrorText = 200;
// What a refused probe may send before it is cut off.
constexpr std::size_t kMaxRefusalBody = 64 * 1024;

enum class Work { None, Check, Download };

// What the object shares with its worker, which may outlive the object (a
// sink may release it from an event).
struct CUpdateState {
    CConnectionPoint<_IUpdateMgrEvents> sinks;
    std::atomic<bool> stop{false};
    std::atomic<long> percentage{0};
    std::mutex mutex;
    std::condition_variable ended;
    Work running = Work::None;     // guarded by mutex
    std::thread::id worker;        // guarded by mutex
    std::string proxy;             // guarded by mutex
    long major = 0;                // guarded by mutex
    long currentMinor = 0;         // guarded by mutex
    bool automatic = false;        // guarded by mutex

    void SetCurrentMinor(long minor)
    {
        std::lock_guard<std::mutex> lock(mutex);
        currentMinor = minor;
    }
    std::string GetProxy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return proxy;
    }
};

std::string Cut(std::string text)
{
    if (text.size() > kMaxErrorText) {
        std::size_t end = kMaxErrorText;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return text;
}

// One transfer handle under the program's policy, https only, with the
// stop asked for breaking off whatever it waits on.
class CTransfer {
public:
    CTransfer(CUpdateState& state) : m_state(state)
    {
        curlcalls::CTransferPolicy policy;
        policy.protocols = "https";
        m_pHandle = curlcalls::OpenPolicyHandle("", policy);
        if (!m_pHandle)
            return;
        m_error[0] = '\0';
        curlcalls::easy_setopt(m_pHandle, CURLOPT_ERRORBUFFER, m_error);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_NOPROGRESS, 0L);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_XFERINFOFUNCTION, &CTransfer::OnProgress);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_XFERINFODATA, this);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_WRITEFUNCTION, &CTransfer::OnBody);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_WRITEDATA, this);
        const std::string proxy = state.GetProxy();
        if (!proxy.empty())
            curlcalls::easy_setopt(m_pHandle, CURLOPT_PROXY, proxy.c_str());
    }
    ~CTransfer() { curlcalls::easy_cleanup(m_pHandle); }
    CTransfer(const CTransfer&) = delete;
    CTransfer& operator=(const CTransfer&) = delete;

    // The body's bytes as they come; false breaks the transfer off.
    using BodySink = std::function<bool(std::string_view bytes)>;

    // A GET of the address: CURLE_OK, or why it failed.
    CURLcode Get(const std::string& url, BodySink body)
    {
        if (!m_pHandle)
            return CURLE_FAILED_INIT;
        m_error[0] = '\0';
        m_body = std::move(body);
        curlcalls::easy_setopt(m_pHandle, CURLOPT_URL, url.c_str());
        curlcalls::easy_setopt(m_pHandle, CURLOPT_HTTPGET, 1L);
        return curlcalls::easy_perform(m_pHandle);
    }
    long Status()
    {
        long status = 0;
        curlcalls::easy_getinfo(m_pHandle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    // The announced length, -1 when none.
    curl_off_t AnnouncedLength()
    {
        curl_off_t length = -1;
        curlcalls::easy_getinfo(m_pHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }
    std::string ErrorText(CURLcode code) const
    {
        if (!m_pHandle)
            return Cut(curlcalls::WhyNotLoaded());
        return Cut(m_error[0] ? std::string(m_error) : std::string(curlcalls::easy_strerror(code)));
    }

private:
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CTransfer*>(self)->m_state.stop ? 1 : 0;
    }
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto* transfer = static_cast<CTransfer*>(self);
        const std::size_t length = size * count;
        if (transfer->m_state.stop || !transfer->m_body || !transfer->m_body(std::string_view(data, length)))
            return CURL_WRITEFUNC_ERROR;
        return length;
    }

    CUpdateState& m_state;
    CURL* m_pHandle = nullptr;
    char m_error[CURL_ERROR_SIZE];
    BodySink m_body;
};

bool IsSuccess(long status)
{
    return status >= 200 && status <= 299;
}

void FireCheckFinished(CUpdateState& state, bool found, const std::string& text)
{
    BSTR value = SysAllocStringUtf8(text);
    state.sinks.Fire([&](_IUpdateMgrEvents* sink) { sink->CheckFinished(found ? TRUE : FALSE, value); });
    SysFreeString(value);
}

void FireDownloadFinished(CUpdateState& state, bool ok, const std::string& text)
{
    BSTR value = SysAllocStringUtf8(text);
    state.sinks.Fire([&](_IUpdateMgrEvents* sink) { sink->DownloadFinished(ok ? TRUE : FALSE, value); });
    SysFreeString(value);
}

void RunCheck(CUpdateState& state, const std::string& folder, long major, long start)
{
    state.percentage = 0;
    CTransfer transfer(state);
    long found = 0;
    std::string error;
    for (long minor = start + 1; minor <= kLastMinor && !(found > 0 && minor >= found + 10); ++minor) {
        state.SetCurrentMinor(minor);
        if (state.stop)
            break;
        // The body is not wanted: a published installer is cut off at its
        // first bytes, a refusal read (a little of it) to keep the
        // connection.
        std::size_t refusal = 0;
        const CURLcode code = transfer.Get(folder + InstallerName(major, minor), [&](std::string_view bytes) {
            if (IsSuccess(transfer.Status()))
                return false;
            refusal += bytes.size();
            return refusal <= kMaxRefusalBody;
        });
        if (state.stop)
            break;
        const long status = transfer.Status();
        if (IsSuccess(status))
            found = minor;
        else if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && status != 0)) {
            error = transfer.ErrorText(code);
            break;
        }
        state.percentage = CheckPercentage(minor, start);
    }
    if (found > 0)
        state.SetCurrentMinor(found);
    if (!state.stop)
        FireCheckFinished(state, found > 0, found > 0 ? folder + InstallerName(major, found) : error);
}

// Takes an executable bit that the file replaced had off the new one.
void MakeNotExecutable(const std::string& path)
{
    std::unique_ptr<fsutil::IFile> file;
    fsutil::FileStatus status;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) == 0 && file->GetStatus(&status) == 0 &&
        (status.mode & 0111))
        file->SetMode(status.mode & ~0111u);
}

void RunDownload(CUpdateState& state, const std::string& url, const std::string& destination)
{
    state.percentage = 0;
    CTransfer transfer(state);
    fsutil::SaveOptions options;
    options.newFileMode = 0600;
    fsutil::CSaveFile file(destination, options);
    bool opened = false;
    std::string fileError;
    std::uint64_t received = 0;
    const CURLcode code = transfer.Get(url, [&](std::string_view bytes) {
        if (!IsSuccess(transfer.Status()))
            return false;
        if (!opened) {
            opened = true;
            if (!file.Open()) {
                fileError = std::strerror(file.GetError());
                return false;
            }
        }
        if (!file.Write(bytes)) {
            fileError = std::strerror(file.GetError());
            return false;
        }
        received += bytes.size();
        const curl_off_t length = transfer.AnnouncedLength();
        if (length > 0)
            state.percentage = static_cast<long>(std::min<std::uint64_t>(received, length) * 100 / length);
        return true;
    });
    if (state.stop)
        return;
    const long status = transfer.Status();
    std::string error;
    bool ok = false;
    if (!fileError.empty())
        error = Cut(destination + ": " + fileError);
    else if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && status != 0 && !IsSuccess(status)))
        error = transfer.ErrorText(code);
    else if (IsSuccess(status)) {
        // An empty body still makes its file.
        const curl_off_t length = transfer.AnnouncedLength();
        ok = (opened || file.Open()) && (length < 0 || static_cast<std::uint64_t>(length) == received);
        if (ok && !file.Commit()) {
            ok = false;
            error = Cut(destination + ": " + std::strerror(file.GetError()));
        }
        if (ok)
            MakeNotExecutable(file.GetTargetPath());
    }
    if (!ok)
        file.Discard();
    if (!state.stop)
        FireDownloadFinished(state, ok, ok ? destination : error);
}

class CUpdateMgr final : public CRefCounted<IUpdateMgr> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_IUpdateMgr}); }

    HRESULT CheckForUpdate(BSTR folderUrl, long major, long minor, BOOL automatic) override
    {
        if (!folderUrl)
            return E_POINTER;
        if (major < 0 || major > 99 || minor < 0 || minor > kLastMinor)
            return E_INVALIDARG;
        return Start(Work::Check, [major, minor, automatic](CUpdateState& state) {
            state.major = major;
            state.currentMinor = minor;
            state.automatic = automatic != FALSE;
        }, [folder = BstrToUtf8(folderUrl), major, minor](CUpdateState& state) {
            RunCheck(state, folder, major, minor);
        });
    }
    HRESULT GetCurrentAction(long* action) override
    {
        if (!action)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *action = m_state->running == Work::Download ? 2 : m_state->running == Work::Check ? 1 : 0;
        return S_OK;
    }
    HRESULT GetPercentage(long* percentage) override
    {
        if (!percentage)
            return E_POINTER;
        *percentage = m_state->percentage;
        return S_OK;
    }
    HRESULT Terminate() override
    {
        Stop();
        return S_OK;
    }
    HRESULT DownloadFile(BSTR url, BSTR destination) override
    {
        if (!url || !destination)
            return E_POINTER;
        return Start(Work::Download, [](CUpdateState&) {},
                     [address = BstrToUtf8(url), path = BstrToUtf8(destination)](CUpdateState& state) {
                         RunDownload(state, address, path);
                     });
    }
    HRESULT get_Proxy(BSTR* proxy) override
    {
        if (!proxy)
            return E_POINTER;
        *proxy = SysAllocStringUtf8(m_state->GetProxy());
        return S_OK;
    }
    HRESULT put_Proxy(BSTR proxy) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->proxy = BstrToUtf8(proxy);
        return S_OK;
    }
    HRESULT get_Terminating(VARIANT_BOOL* terminating) override
    {
        if (!terminating)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *terminating = m_state->stop && m_state->running != Work::None ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_CurrentMinorVersion(long* minor) override
    {
        if (!minor)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *minor = m_state->currentMinor;
        return S_OK;
    }
    HRESULT get_CurrentFileName(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *name = SysAllocStringUtf8(InstallerName(m_state->major, m_state->currentMinor));
        return S_OK;
    }
    HRESULT get_Auto(VARIANT_BOOL* automatic) override
    {
        if (!automatic)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *automatic = m_state->automatic ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Advise(_IUpdateMgrEvents* sink, DWORD* cookie) override { return m_state->sinks.Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return m_state->sinks.Unadvise(cookie); }

private:
    ~CUpdateMgr() override
    {
        Stop();
        wintypes::JoinOrDetach(m_worker);
    }

    template <typename Prepare, typename Run>
    HRESULT Start(Work work, Prepare prepare, Run run)
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (m_state->running != Work::None)
            return S_FALSE;
        // The thread of the work before has ended or is about to.
        if (m_worker.joinable()) {
            lock.unlock();
            wintypes::JoinOrDetach(m_worker);
            lock.lock();
            if (m_state->running != Work::None)
                return S_FALSE;
        }
        prepare(*m_state);
        m_state->running = work;
        m_state->stop = false;
        try {
            m_worker = std::thread([state = m_state, run]() {
                run(*state);
                std::lock_guard<std::mutex> ended(state->mutex);
                state->running = Work::None;
                state->stop = false;
                state->ended.notify_all();
            });
        } catch (const std::system_error&) {
            m_state->running = Work::None;
            return E_OUTOFMEMORY;
        }
        m_state->worker = m_worker.get_id();
        return S_OK;
    }

    // Signals the stop and waits for the worker's end, handling the
    // messages sent to this thread meanwhile, so that a sink that sends to
    // it from the worker cannot hold both threads. From the worker itself (a
    // sink that stops the work) only the signal is given.
    void Stop()
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (m_state->running == Work::None)
            return;
        m_state->stop = true;
        if (m_state->worker == std::this_thread::get_id())
            return;
        wintypes::WaitHandlingSentMessages(lock, m_state->ended, [&] { return m_state->running == Work::None; }, 10);
    }

    std::shared_ptr<CUpdateState> m_state = std::make_shared<CUpdateState>();
    std::thread m_worker;
};

}  // namespace
}  // namespace patchwatch

void RegisterPatchWatchClasses()
{
    RegisterComClassOf<patchwatch::CUpdateMgr>(CLSID_UpdateMgr, "PatchWatch.UpdateMgr");
}
