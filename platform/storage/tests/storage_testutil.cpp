/*
 * Wraps the storage calls so that tests work with UTF-8 names and whole byte strings. The create
 * and open helpers give a root, and the stream and storage helpers then work on that pointer.
 * Contents flattens a tree into a map, and ApplyState writes such a map back without committing,
 * so a transacted root still needs a Commit. Pattern and GenerationState compute their data from
 * their arguments alone, so a test can build an expected value again instead of keeping it.
 */
#include "platform/storage/tests/storage_testutil.h"

#include <openssl/evp.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace storagetest {

HRESULT CreateFileWithSectors(const std::string& path, DWORD mode, ULONG sectorSize, IStorage** root)
{
    STGOPTIONS options;
    options.usVersion = 1;
    options.ulSectorSize = sectorSize;
    std::u16string name = W(path);
    return StgCreateStorageEx(name.c_str(), mode, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                              reinterpret_cast<void**>(root));
}

HRESULT CreateFile4k(const std::string& path, DWORD mode, IStorage** root)
{
    return CreateFileWithSectors(path, mode, 4096, root);
}

HRESULT OpenFile(const std::string& path, DWORD mode, IStorage** root)
{
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    std::u16string name = W(path);
    return StgOpenStorageEx(name.c_str(), mode, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage, reinterpret_cast<void**>(root));
}

// A failed ASSERT returns from this function alone, so the calling test runs on. kCreate holds
// STGM_CREATE, so an existing element of that name is replaced, not overwritten in part.
void WriteStream(IStorage* storage, const std::string& name, const std::string& bytes)
{
    StreamPtr stream;
    ASSERT_EQ(storage->CreateStream(W(name).c_str(), kCreate, 0, 0, &stream), S_OK) << name;
    ULONG written = 0;
    ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK) << name;
    ASSERT_EQ(written, bytes.size());
}

std::string ReadStream(IStorage* storage, const std::string& name)
{
    StreamPtr stream;
    HRESULT hr = storage->OpenStream(W(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    EXPECT_EQ(hr, S_OK) << name;
    if (FAILED(hr))
        return {};
    std::string bytes;
    char chunk[65536];
    // Reads until a call gives no bytes: 100000 bytes take at least two reads with data and one
    // with 0. That last read must answer S_OK too, or the test fails.
    for (;;) {
        ULONG got = 0;
        hr = stream->Read(chunk, sizeof chunk, &got);
        EXPECT_EQ(hr, S_OK);
        if (FAILED(hr) || got == 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

StoragePtr MakeStorage(IStorage* parent, const std::string& name)
{
    StoragePtr storage;
    EXPECT_EQ(parent->CreateStorage(W(name).c_str(), kCreate, 0, 0, &storage), S_OK) << name;
    return storage;
}

StoragePtr OpenStorage(IStorage* parent, const std::string& name, DWORD mode)
{
    StoragePtr storage;
    EXPECT_EQ(parent->OpenStorage(W(name).c_str(), nullptr, mode, nullptr, 0, &storage), S_OK) << name;
    return storage;
}

std::vector<std::string> Names(IStorage* storage)
{
    std::vector<std::string> names;
    CComPtr<IEnumSTATSTG> walker;
    EXPECT_EQ(storage->EnumElements(0, nullptr, 0, &walker), S_OK);
    if (!walker)
        return names;
    STATSTG st;
    ULONG fetched = 0;
    // Next answers S_FALSE at the end, which stops the loop. The name in st belongs to the caller,
    // so it is copied and freed before the next call overwrites the pointer.
    while (walker->Next(1, &st, &fetched) == S_OK && fetched == 1) {
        names.push_back(Utf16ToUtf8(st.pwcsName));
        CoTaskMemFree(st.pwcsName);
    }
    return names;
}

namespace {

// Walks depth first. A storage "a" with a stream "s" gives "a/" with an empty value and "a/s" with
// the bytes; the trailing slash tells a storage from an empty stream.
void Collect(IStorage* storage, const std::string& prefix, std::map<std::string, std::string>& out)
{
    CComPtr<IEnumSTATSTG> walker;
    ASSERT_EQ(storage->EnumElements(0, nullptr, 0, &walker), S_OK);
    STATSTG st;
    ULONG fetched = 0;
    while (walker->Next(1, &st, &fetched) == S_OK && fetched == 1) {
        std::string name = Utf16ToUtf8(st.pwcsName);
        CoTaskMemFree(st.pwcsName);
        if (st.type == STGTY_STREAM) {
            out[prefix + name] = ReadStream(storage, name);
        } else {
            StoragePtr sub;
            ASSERT_EQ(storage->OpenStorage(W(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                           &sub),
                      S_OK);
            out[prefix + name + "/"] = "";
            Collect(sub.get(), prefix + name + "/", out);
        }
    }
}

}  // namespace

std::map<std::string, std::string> Contents(IStorage* storage)
{
    std::map<std::string, std::string> out;
    Collect(storage, "", out);
    return out;
}

// A linear congruential generator modulo 2^32. It takes the top byte of x, because the low bits of
// such a generator repeat after a few steps. For one seed, a shorter result is the beginning of a
// longer one.
std::string Pattern(std::size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

// Gives -1 when no pipe can be made or a signal ended the program, and 127 when execv fails. execv
// does not search PATH, so argv must start with a path. Standard error is not captured.
int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    output->clear();
    char buffer[4096];
    // Reading comes before waitpid, because a child that has filled the pipe blocks until somebody
    // reads. The loop sees the end since the parent has closed its own write end.
    for (;;) {
        ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HRESULT ApplyState(IStorage* root, const State& target)
{
    // What is not in the target goes, the rest is written.
    State current = Contents(root);
    for (const auto& [path, bytes] : current) {
        if (target.count(path))
            continue;
        auto slash = path.find('/');
        if (slash == std::string::npos) {
            HRESULT hr = root->DestroyElement(W(path).c_str());
            if (FAILED(hr))
                return hr;
        }
    }
    for (const auto& [path, bytes] : target) {
        if (!path.empty() && path.back() == '/')
            continue;
        // Paths have at most two storages above the stream.
        std::vector<std::string> parts;
        std::size_t start = 0;
        // For "a/b/s" the parts are "a" and "b" and start ends at 4, so path.substr(start) is "s".
        // Without a slash the root itself stays the parent.
        for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
            parts.push_back(path.substr(start, slash - start));
        // parent is a plain pointer, so chain holds the references until the stream is written;
        // otherwise sub would release the storage at the end of its pass.
        std::vector<StoragePtr> chain;
        IStorage* parent = root;
        for (const std::string& part : parts) {
            StoragePtr sub;
            HRESULT hr = parent->OpenStorage(W(part).c_str(), nullptr, kRW, nullptr, 0, &sub);
            if (hr == STG_E_FILENOTFOUND)
                hr = parent->CreateStorage(W(part).c_str(), kCreate, 0, 0, &sub);
            if (FAILED(hr))
                return hr;
            parent = sub.get();
            chain.push_back(std::move(sub));
        }
        auto it = current.find(path);
        if (it != current.end() && it->second == bytes)
            continue;
        StreamPtr stream;
        HRESULT hr = parent->CreateStream(W(path.substr(start)).c_str(), kCreate, 0, 0, &stream);
        if (FAILED(hr))
            return hr;
        hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Needs g of zero or more. TREE cycles through 20000, 27000, 34000 and 41000 bytes. The n streams
// have 50 to 5450 bytes, on both sides of the 4096 limit below which a compound file uses mini
// sectors. For g = 1, n2 and n5 are missing, n6 has 5450 bytes and "odd" exists.
State GenerationState(int g)
{
    State state = {{"MAIN", "generation " + std::to_string(g)},
                   {"TREE", Pattern(static_cast<std::size_t>(20000 + 7000 * (g % 4)), 100 + g)}};
    for (int i = 0; i < 8; ++i)
        if ((i + g) % 3)
            state["n" + std::to_string(i)] = Pattern(static_cast<std::size_t>(50 + 900 * ((i * g) % 7)), g * 10 + i);
    if (g % 2)
        state["odd"] = Pattern(6000, g);
    return state;
}

bool HaveProgram(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace storagetest
