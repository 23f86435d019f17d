/*
 * Turns bytes into marked zlib blocks and back, in one call or piece by piece. Reading goes
 * through Inflate, which tries libdeflate on the whole block and falls back to zlib's stream,
 * growing the output up to a limit. CZipWriter gathers bytes in a buffer and passes full ones
 * through a small queue to its own thread, which alone touches the zlib stream and the block until
 * Join; Finish must therefore join before it completes the block. A segmented writer looks each
 * segment up by a keyed hash in a CZipSegments table and copies deflated bytes it finds there.
 * UnZipSegments rebuilds such a table from a stored block, and FindLater does so in the
 * background.
 */
#include "corestore/datafile/ZipBlock.h"

#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"

#include <libdeflate.h>
#include <zlib.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <thread>

const BYTE g_lpzsQuillboxZipHeader[4] = {0x04, 0x03, 0x08, 0x00};

namespace {

constexpr const char* kSource = "ZipBlock";
// The smallest step by which Grow enlarges the output, unless the limit is nearer.
constexpr std::size_t kGrowBy = 65535;

void Report(const char* pExpression)
{
    _brassert_(pExpression, kSource, __LINE__);
}

// Reads two bytes unchecked, so callers test the length first. The low four bits name the method
// (8 is deflate), and both bytes read as one big-endian number must divide by 31: 78 01 is 30721,
// or 31 * 991.
bool IsZlibHeader(const unsigned char* pBytes)
{
    unsigned cmf = pBytes[0];
    unsigned flg = pBytes[1];
    return (cmf & 0x0F) == 8 && (cmf * 256 + flg) % 31 == 0;
}

// A source that is neither empty nor the destination itself.
bool IsUsablePair(const CRowBytes& source, const CRowBytes& destination)
{
    // The output is built in the destination's own buffer while the source is still being read, so
    // the two must be different objects.
    if (&source == &destination) {
        Report("&Source != &Destination");
        return false;
    }
    if (source.GetBufferSize() == 0) {
        Report("0 < Source.GetBufferSize()");
        return false;
    }
    return true;
}

// The most bytes inflating a block of this size may produce.
std::size_t OutputLimit(std::size_t nInput)
{
    std::size_t nLimit = zipblock::kMaxUnzippedSize;
    // The division keeps the product from wrapping. 1,000 input bytes give 1,032,000, so the 64
    // MiB floor applies; from 65,028 bytes up the ratio gives the larger limit.
    if (nInput <= std::numeric_limits<std::size_t>::max() / zipblock::kMaxRatio)
        nLimit = std::max(nLimit, nInput * zipblock::kMaxRatio);
    // Buffer sizes are cast to DWORD further on, so the limit must fit one.
    return std::min<std::size_t>(nLimit, std::numeric_limits<DWORD>::max());
}

// A whole block inflated at once by libdeflate, two to three times faster
// than zlib's stream, into a block of a guessed size; false, with nothing
// kept, when the guess is short or the block does not inflate: zlib then
// reads it, and says what is wrong with it as it always did.
bool InflateWhole(const unsigned char* pIn, std::size_t nIn, std::size_t nLimit, CRowBytes& destination)
{
    struct Free {
        void operator()(libdeflate_decompressor* p) const { libdeflate_free_decompressor(p); }
    };
    // One decompressor per thread, made at its first call and freed when the thread ends. If the
    // allocation fails the pointer stays null, and each later call on that thread goes to zlib.
    thread_local std::unique_ptr<libdeflate_decompressor, Free> pDecompressor(libdeflate_alloc_decompressor());
    if (!pDecompressor || nIn == 0)
        return false;
    // Text deflates to a third or a fifth; a large block's unused pages are
    // never touched.
    constexpr std::size_t kGuessRatio = 16;
    // 1,000 bytes of input guess 20,096 of output. Comparing against (nLimit - 4096) / kGuessRatio
    // first keeps the guess within the limit, which is far above 4096 for any input.
    const std::size_t nGuess =
        std::min(nLimit, nIn <= (nLimit - 4096) / kGuessRatio ? nIn * kGuessRatio + 4096 : nLimit);
    BYTE* pOut = destination.AllocBuffer(static_cast<DWORD>(nGuess), CSimpleRowBytes::Fill::Unset);
    if (!pOut)
        return false;
    fsutil::AdviseLargePages(pOut, nGuess);
    std::size_t nProduced = 0;
    // Asking for nProduced is what lets an output shorter than the buffer count as success. On any
    // failure the buffer is given back, so that zlib starts from an empty destination.
    if (libdeflate_zlib_decompress(pDecompressor.get(), pIn, nIn, pOut, nGuess, &nProduced) != LIBDEFLATE_SUCCESS) {
        destination.FreeBuffer();
        return false;
    }
    // A valid stream may hold no bytes at all: that is a success with an empty destination, not a
    // resize to zero.
    if (nProduced == 0)
        destination.FreeBuffer();
    else if (nProduced < nGuess && !destination.ReAllocBuffer(static_cast<DWORD>(nProduced), false))
        return false;
    return true;
}

// More room once the output is full; false at the limit or without memory.
bool Grow(CRowBytes& destination, z_stream& strm, std::size_t nIn, std::size_t nLimit, BYTE*& pOut,
          std::size_t& nSize)
{
    if (nSize >= nLimit)
        return false;
    // The rest of the input is taken to inflate as the part read did, and
    // the block grows by half at least: a large block is copied a few
    // times, not once every kGrowBy bytes.
    const std::size_t nRead = nIn - strm.avail_in;
    // With 1,000,000 bytes of input, 250,000 of them read and 2,000,000 put out, the rest is
    // guessed at 6,000,000. An eighth is added, so the block grows by 6,750,000 rather than by
    // half its size. Before any input is read there is nothing to go by, and the guess is 0.
    const std::size_t nGuess =
        nRead > 0 ? static_cast<std::size_t>(static_cast<double>(strm.avail_in) / nRead * nSize) : 0;
    std::size_t nMore = std::min(std::max({kGrowBy, nSize / 2, nGuess + nGuess / 8}), nLimit - nSize);
    // pOut is the caller's own pointer. A failed resize leaves it null, which tells Inflate that
    // no output can be kept, while stopping at the limit leaves pOut and the output as they were.
    pOut = destination.ReAllocBuffer(static_cast<DWORD>(nSize + nMore), false, CSimpleRowBytes::Fill::Unset);
    if (!pOut) {
        Report("pByte");
        return false;
    }
    // The resize may have moved the block, so the write position is worked out anew from the old
    // size, and only the added bytes count as free.
    strm.next_out = pOut + nSize;
    strm.avail_out = static_cast<uInt>(nMore);
    nSize += nMore;
    return true;
}

// The common path of the unzipping functions other than UnZipSegments. Both decoders start at the
// same byte; the zlib loop below runs when libdeflate was skipped or gave nothing, and decodes
// from the beginning again.
bool Inflate(const unsigned char* pBytes, unsigned long nLength, bool bSkipMarker, CRowBytes& destination,
             bool bKeepPrefix = false)
{
    // InflateWhole keeps nothing of a damaged block, so a caller who wants the prefix goes
    // straight to zlib's stream.
    if (!bKeepPrefix) {
        const std::size_t nSkip = bSkipMarker && nLength >= sizeof(g_lpzsQuillboxZipHeader)
                                      ? sizeof(g_lpzsQuillboxZipHeader) : 0;
        // A block too short for the marker skips the fast attempt, so that the zlib path reports
        // it.
        if ((!bSkipMarker || nSkip > 0) && InflateWhole(pBytes + nSkip, nLength - nSkip, OutputLimit(nLength),
                                                        destination))
            return true;
    }
    z_stream strm {};
    if (inflateInit(&strm) != Z_OK) {
        Report("Z_OK == nRet");
        destination.FreeBuffer();
        return false;
    }
    const unsigned char* pIn = pBytes;
    unsigned long nIn = nLength;
    if (bSkipMarker) {
        if (nLength >= sizeof(g_lpzsQuillboxZipHeader)) {
            pIn += sizeof(g_lpzsQuillboxZipHeader);
            nIn -= sizeof(g_lpzsQuillboxZipHeader);
        } else {
            Report("nBufferSize >= sizeof(g_lpzsQuillboxZipHeader)");
        }
    }
    std::size_t nLimit = OutputLimit(nLength);
    // The first buffer is twice the input, within the limit; Grow adds to it when the data expands
    // further.
    std::size_t nSize = std::min<std::size_t>(static_cast<std::size_t>(nLength) * 2, nLimit);
    bool bOk = false;
    // Only what inflates is kept: the block is cut to it at the end.
    BYTE* pOut = nSize ? destination.AllocBuffer(static_cast<DWORD>(nSize), CSimpleRowBytes::Fill::Unset) : nullptr;
    if (!pOut) {
        Report("pByte");
    } else {
        strm.next_in = const_cast<Bytef*>(pIn);
        strm.avail_in = static_cast<uInt>(nIn);
        strm.next_out = pOut;
        strm.avail_out = static_cast<uInt>(nSize);
        for (;;) {
            int nRet = inflate(&strm, Z_NO_FLUSH);
            if (nRet == Z_STREAM_ERROR)
                Report("Z_STREAM_ERROR != nRet");
            // Z_OK means the stream has not ended yet. Free output then shows that the input ran
            // out; a full output asks for more room. If the input is used up as well, the next
            // call makes no progress and its Z_BUF_ERROR leaves the loop.
            if (nRet == Z_OK) {
                if (strm.avail_out != 0) {
                    // Input used up before the stream ended: a cut block.
                    Report("0 == strm.avail_out");
                    break;
                }
                if (!Grow(destination, strm, nIn, nLimit, pOut, nSize))
                    break;
                continue;
            }
            // zlib gives Z_STREAM_END only after the stream's adler32 has matched, so the contents
            // are already checked here.
            if (nRet == Z_STREAM_END) {
                std::size_t nProduced = nSize - strm.avail_out;
                bOk = true;
                if (strm.avail_out != 0) {
                    if (nProduced == 0) {
                        destination.FreeBuffer();
                    } else if (!destination.ReAllocBuffer(static_cast<DWORD>(nProduced), false)) {
                        Report("pBytes");
                        bOk = false;
                    }
                }
                break;
            }
            break;   // Z_NEED_DICT, Z_DATA_ERROR, Z_MEM_ERROR, Z_BUF_ERROR
        }
    }
    // With pOut null after a failed resize, the count must not be taken from nSize, so nothing is
    // treated as produced.
    const std::size_t nProduced = pOut ? nSize - strm.avail_out : 0;
    inflateEnd(&strm);
    if (!bOk) {
        // False can come with bytes in the destination, and only here: the caller asked for the
        // prefix and some output was made. In the other failures the buffer is freed.
        if (bKeepPrefix && nProduced > 0 && destination.ReAllocBuffer(static_cast<DWORD>(nProduced), false))
            return false;
        destination.FreeBuffer();
    }
    return bOk;
}

}  // namespace

// Looks at the header alone, so true does not promise that the block inflates. In 04 03 08 00 78
// 01 the byte 78 passes both tests: method 8, window field 7.
bool IsZipped(const unsigned char* pBytes, unsigned long nLength)
{
    if (!pBytes || nLength < 9 || std::memcmp(pBytes, g_lpzsQuillboxZipHeader, 4) != 0)
        return false;
    return IsZlibHeader(pBytes + 4) && (pBytes[4] >> 4) < 8;
}

// Unlike IsZipped, this leaves the window field unchecked.
bool IsZippedWithoutMarker(const unsigned char* pBytes, unsigned long nLength)
{
    return pBytes && nLength >= 5 && IsZlibHeader(pBytes);
}

bool Zip(const CRowBytes& source, CRowBytes& destination)
{
    if (!IsUsablePair(source, destination))
        return false;
    return Zip(source.GetBuffer(), source.GetBufferSize(), destination);
}

bool Zip(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination)
{
    if (!pBytes) {
        Report("pBytes");
        return false;
    }
    if (nLength == 0) {
        Report("0 < dwLen");
        return false;
    }
    // Keeps the size computed below, the length plus 100, from wrapping around in a DWORD.
    if (nLength > std::numeric_limits<DWORD>::max() - 100)
        return false;
    z_stream strm {};
    if (deflateInit(&strm, 1) != Z_OK) {
        Report("Z_OK == ret");
        return false;
    }
    // The 100 extra bytes include the marker: 10 bytes of input get a buffer of 110, of which
    // deflate may fill 106.
    DWORD nSize = static_cast<DWORD>(nLength) + 100;
    BYTE* pOut = destination.AllocBuffer(nSize);
    bool bOk = false;
    if (!pOut) {
        Report("pBuffer");
    } else {
        std::memcpy(pOut, g_lpzsQuillboxZipHeader, sizeof(g_lpzsQuillboxZipHeader));
        strm.next_in = const_cast<Bytef*>(pBytes);
        strm.avail_in = static_cast<uInt>(nLength);
        strm.next_out = pOut + sizeof(g_lpzsQuillboxZipHeader);
        strm.avail_out = static_cast<uInt>(nSize - sizeof(g_lpzsQuillboxZipHeader));
        // All the input and all the room are given at once, so a single call must end the stream.
        // Any answer but Z_STREAM_END means the result did not fit or zlib failed.
        int ret = deflate(&strm, Z_FINISH);
        if (ret != Z_STREAM_END) {
            Report("Z_STREAM_END == ret");
        } else if (strm.avail_out != 0) {
            DWORD nUsed = nSize - strm.avail_out;
            bOk = destination.ReAllocBuffer(nUsed, false) != nullptr;
            if (!bOk)
                Report("pBytes");
        }
    }
    deflateEnd(&strm);
    if (!bOk)
        destination.FreeBuffer();
    return bOk;
}

namespace {
// What the writer's thread deflates at a time, and how many such buffers
// may wait for it: the encoder runs ahead by a megabyte at most.
constexpr std::size_t kPiece = 1 << 18;
// Four pieces of 1 << 18 bytes are one megabyte, beside the one being deflated and the one being
// filled. In a segmented writer the limit counts whole segments, whose size the EndSegment calls
// decide.
constexpr std::size_t kMaxWaiting = 4;
}  // namespace

// The zlib stream's header as deflateInit writes it at level 1.
constexpr BYTE kLevelOneHeader[2] = {0x78, 0x01};
// What ends a segment: a sync flush's empty stored block.
constexpr BYTE kSegmentEnd[4] = {0x00, 0x00, 0xFF, 0xFF};
// An empty final block (fixed codes): the end of a segmented block's data.
constexpr BYTE kEmptyFinalBlock[2] = {0x03, 0x00};

// Defined here so that the header needs no zlib types. The vector keeps its capacity from one
// segment to the next.
struct CZipWriter::CStream {
    z_stream strm {};
    std::vector<BYTE> deflated;     // a segment's, before it is kept
};

// Several threads may ask one table at the same time. The mutex lets the first of them join while
// the others wait and then find the thread no longer joinable.
struct CZipSegments::SPending {
    std::mutex mutex;
    std::thread thread;
};

CZipSegments::CZipSegments() = default;

// The thread of the other table writes into its map, so it must be joined before the map is moved.
// The pending state is not taken over: the new table has nothing to wait for.
CZipSegments::CZipSegments(CZipSegments&& other) noexcept
{
    other.Wait();
    m_Segments = std::move(other.m_Segments);
}

CZipSegments& CZipSegments::operator=(CZipSegments&& other) noexcept
{
    if (this != &other) {
        Wait();
        other.Wait();
        m_Segments = std::move(other.m_Segments);
    }
    return *this;
}

// The thread writes into m_Segments, and destroying a std::thread that is still joinable ends the
// process, so the join must come before the members go.
CZipSegments::~CZipSegments()
{
    Wait();
}

void CZipSegments::Wait() const
{
    // Only FindLater sets this pointer. Tables filled through Add pass straight on.
    if (!m_pPending)
        return;
    std::lock_guard<std::mutex> lock(m_pPending->mutex);
    if (m_pPending->thread.joinable())
        m_pPending->thread.join();
}

std::shared_ptr<const CZipSegments> CZipSegments::FindLater(std::shared_ptr<const std::vector<BYTE>> pBlock)
{
    auto pTable = std::make_shared<CZipSegments>();
    pTable->m_pPending = std::make_unique<SPending>();
    // The thread holds the block, not the table: the table's end joins it.
    auto find = [pSegments = &pTable->m_Segments, pBlock = std::move(pBlock)] {
        // The thread works on a table of its own and then writes the shared map directly. Calling
        // a method of the shared table from here would reach Wait, and the thread would try to
        // join itself. The inflated bytes in scratch are thrown away.
        CRowBytes scratch;
        CZipSegments found;
        if (UnZipSegments(pBlock, scratch, found))
            *pSegments = std::move(found.m_Segments);
    };
    try {
        // The lambda is copied into the thread, so find is still whole when std::thread throws and
        // can be run inline. No lock is needed for the assignment, as nobody else has the table
        // yet.
        pTable->m_pPending->thread = std::thread(find);
    } catch (const std::system_error&) {
        find();
    }
    return pTable;
}

namespace {
// Made at random once a process (no table outlives it): bytes that came
// from outside, as mail does, cannot be made to collide with a segment's
// key by one who knows the hash but not the secret.
const unsigned char* KeySecret()
{
    // A function's static is initialised once even when several threads arrive together, so all
    // keys of the process use one secret.
    static const auto secret = [] {
        std::array<unsigned int, 16> seed {};
        std::random_device device;
        for (unsigned int& n : seed)
            n = device();
        std::array<unsigned char, XXH3_SECRET_DEFAULT_SIZE> made {};
        // A failure ends the process, so KeyOf never hashes with an unfinished secret.
        if (XXH3_generateSecret(made.data(), made.size(), seed.data(), sizeof(seed)) != XXH_OK)
            std::abort();
        return made;
    }();
    return secret.data();
}
}  // namespace

// Keys from two runs of the program cannot be compared, so they must not be stored. A lookup goes
// by hash and size alone; the bytes themselves are not compared.
CZipSegments::SKey CZipSegments::KeyOf(const BYTE* pBytes, std::size_t nSize)
{
    const XXH128_hash_t hash = XXH3_128bits_withSecret(pBytes, nSize, KeySecret(), XXH3_SECRET_DEFAULT_SIZE);
    return {hash.low64, hash.high64, nSize};
}

// The upper half of the draw is compared with nSize * 32768, as 2^32 / 131072 is 32768. A unit of
// 32 KiB gives 2^30, one chance in four; one of 128 KiB or more always ends the segment, and an
// empty one never does.
bool CZipSegments::EndsAfter(std::uint64_t nDraw, std::size_t nSize)
{
    return nSize >= kMeanSize || (nDraw >> 32) < nSize * ((std::uint64_t {1} << 32) / kMeanSize);
}

// The pointer leads into the map. It survives later calls of Add, since an unordered_map does not
// move its elements when it rehashes, but not the end of the table.
const CZipSegments::SSegment* CZipSegments::Find(const SKey& key) const
{
    Wait();
    auto it = m_Segments.find(key);
    return it == m_Segments.end() ? nullptr : &it->second;
}

std::size_t CZipSegments::GetCount() const
{
    Wait();
    return m_Segments.size();
}

std::size_t CZipSegments::CountTakenFrom(const CZipSegments& other) const
{
    Wait();
    std::size_t n = 0;
    for (const auto& [key, segment] : m_Segments) {
        const SSegment* pOther = other.Find(key);
        // Equal segments share the same pBlock pointer, offset and length. One with the same key
        // that was deflated anew has another block and is not counted.
        n += pOther && *pOther == segment ? 1 : 0;
    }
    return n;
}

void CZipSegments::Add(const SKey& key, SSegment segment)
{
    Wait();
    m_Segments.try_emplace(key, std::move(segment));
}

// Between the writer and its thread: the buffers to deflate, in order, and
// the emptied ones to fill again. While the thread runs it alone uses the
// zlib stream and the block.
struct CZipWriter::CPipe {
    // Guards both queues and both flags below; the thread lets go of it while it deflates.
    std::mutex mutex;
    // Both sides wait on this one condition, the thread for work or the end, the writer for room
    // or a failure, so each change is told with notify_all.
    std::condition_variable changed;
    std::deque<std::vector<BYTE>> full;
    std::vector<std::vector<BYTE>> empty;
    // Set by Join. The thread still works through what waits in full before it leaves.
    bool bEnd = false;
    bool bFailed = false;
    std::thread thread;
};

CZipWriter::CZipWriter() : m_pStream(std::make_unique<CStream>())
{
    if (deflateInit(&m_pStream->strm, 1) != Z_OK) {
        Report("Z_OK == ret");
        m_bFailed = true;
    }
    // Only the marker is put in by hand: in this mode zlib writes its own header and checksum.
    m_Block.assign(g_lpzsQuillboxZipHeader, g_lpzsQuillboxZipHeader + sizeof(g_lpzsQuillboxZipHeader));
}

CZipWriter::CZipWriter(std::shared_ptr<const CZipSegments> pReuse)
    : m_pStream(std::make_unique<CStream>()), m_bSegmented(true), m_pReuse(std::move(pReuse)),
      m_pMade(std::make_shared<CZipSegments>())
{
    // Raw deflate: the segments are framed as one zlib stream by hand.
    if (deflateInit2(&m_pStream->strm, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        Report("Z_OK == ret");
        m_bFailed = true;
    }
    m_Block.assign(g_lpzsQuillboxZipHeader, g_lpzsQuillboxZipHeader + sizeof(g_lpzsQuillboxZipHeader));
    // Raw deflate writes neither header nor checksum, so the header goes in here and FinishBlock
    // appends the adler32.
    m_Block.insert(m_Block.end(), kLevelOneHeader, kLevelOneHeader + sizeof(kLevelOneHeader));
}

// The thread may still be using the stream, so it is joined before deflateEnd. A writer dropped
// without Finish waits here until the queued buffers are done.
CZipWriter::~CZipWriter()
{
    Join();
    deflateEnd(&m_pStream->strm);
}

bool CZipWriter::Deflate(const unsigned char* pBytes, std::size_t nLength, int nFlush)
{
    z_stream& strm = m_pStream->strm;
    strm.next_in = const_cast<Bytef*>(pBytes);
    strm.avail_in = static_cast<uInt>(nLength);
    unsigned char chunk[1 << 16];
    for (;;) {
        strm.next_out = chunk;
        strm.avail_out = sizeof(chunk);
        int ret = deflate(&strm, nFlush);
        // Z_BUF_ERROR is let through: zlib gives it when a call finds nothing left to do, as can
        // happen after a chunk was filled exactly.
        if (ret == Z_STREAM_ERROR)
            return false;
        m_Block.insert(m_Block.end(), chunk, chunk + (sizeof(chunk) - strm.avail_out));
        // When finishing, only Z_STREAM_END is the end. Otherwise a full chunk may mean that zlib
        // still holds output, so the loop goes on until the input is used up and room is left
        // over.
        if (nFlush == Z_FINISH ? ret == Z_STREAM_END : strm.avail_in == 0 && strm.avail_out != 0)
            return true;
    }
}

// Runs on the writer's thread for segments handed over, and on the caller's for the last one or
// when there is no thread; Join keeps the two from overlapping.
bool CZipWriter::AddSegment(const unsigned char* pBytes, std::size_t nLength)
{
    if (nLength == 0)
        return true;
    const CZipSegments::SKey key = CZipSegments::KeyOf(pBytes, nLength);
    CZipSegments::SSegment segment;
    // Only the table given to the constructor is searched, so a segment that occurs twice in the
    // new block and is not in that table is deflated twice.
    if (const CZipSegments::SSegment* pKept = m_pReuse ? m_pReuse->Find(key) : nullptr) {
        // The copy shares pBlock, so a loaded block stays in memory for as long as any table holds
        // one of its segments.
        segment = *pKept;
    } else {
        // From an empty history, so that the bytes stand alone wherever the
        // segment goes.
        z_stream& strm = m_pStream->strm;
        if (nLength > std::numeric_limits<uInt>::max() || deflateReset(&strm) != Z_OK)
            return false;
        std::vector<BYTE>& out = m_pStream->deflated;
        // The 16 bytes beyond deflateBound leave room for the flush's empty block, so that a
        // single deflate call can take the whole segment.
        out.resize(deflateBound(&strm, static_cast<uLong>(nLength)) + 16);
        strm.next_in = const_cast<Bytef*>(pBytes);
        strm.avail_in = static_cast<uInt>(nLength);
        strm.next_out = out.data();
        strm.avail_out = static_cast<uInt>(out.size());
        // A full output is refused because zlib might still hold some of the flush, and the
        // segment would then lack its end.
        if (deflate(&strm, Z_SYNC_FLUSH) != Z_OK || strm.avail_in != 0 || strm.avail_out == 0)
            return false;
        const std::size_t nUsed = out.size() - strm.avail_out;
        segment.nAdler = static_cast<std::uint32_t>(adler32(1, pBytes, static_cast<uInt>(nLength)));
        // An exact copy is kept rather than the work buffer, whose capacity serves the next
        // segment.
        segment.pBlock = std::make_shared<const std::vector<BYTE>>(out.begin(), out.begin() + nUsed);
        segment.nLength = nUsed;
    }
    m_Block.insert(m_Block.end(), segment.GetDeflated(), segment.GetDeflated() + segment.nLength);
    // Joins two checksums without reading the bytes again. It needs the inflated length of the
    // segment, not the deflated one, and the segments must come in block order.
    m_nAdler = static_cast<std::uint32_t>(adler32_combine(m_nAdler, segment.nAdler, static_cast<z_off_t>(nLength)));
    m_pMade->Add(key, std::move(segment));
    return true;
}

void CZipWriter::HandOver()
{
    // The first full buffer or ended segment starts the thread, so a small unsegmented input never
    // has one. If none can be had, m_pPipe stays null and the next call tries again.
    if (!m_pPipe) {
        auto pPipe = std::make_unique<CPipe>();
        try {
            // The thread may run before m_pPipe is set, so it is given the raw pointer. The pipe
            // keeps its address when the unique_ptr moves, and the writer cannot be copied or
            // moved.
            pPipe->thread = std::thread([this, pPipe = pPipe.get()] {
                std::unique_lock lock(pPipe->mutex);
                for (;;) {
                    pPipe->changed.wait(lock, [pPipe] { return !pPipe->full.empty() || pPipe->bEnd; });
                    // An empty queue after the wait means that bEnd was set and all the work is
                    // done.
                    if (pPipe->full.empty())
                        return;
                    std::vector<BYTE> bytes = std::move(pPipe->full.front());
                    pPipe->full.pop_front();
                    // After a failure the remaining buffers are still taken from the queue, but no
                    // longer deflated.
                    const bool bDeflate = !pPipe->bFailed;
                    // The writer can queue more buffers while this one is being deflated.
                    lock.unlock();
                    // Nothing may leave the thread: a block that cannot grow
                    // fails the writer, as zlib's own failure does.
                    bool bOk = true;
                    try {
                        bOk = !bDeflate || (m_bSegmented ? AddSegment(bytes.data(), bytes.size())
                                                         : Deflate(bytes.data(), bytes.size(), Z_NO_FLUSH));
                    } catch (const std::bad_alloc&) {
                        bOk = false;
                    }
                    bytes.clear();
                    lock.lock();
                    pPipe->bFailed = pPipe->bFailed || !bOk;
                    try {
                        pPipe->empty.push_back(std::move(bytes));
                    } catch (const std::bad_alloc&) {
                        // The buffer goes; the writer makes a new one.
                    }
                    pPipe->changed.notify_all();
                }
            });
            m_pPipe = std::move(pPipe);
        } catch (const std::system_error&) {
            // No thread to be had: the bytes are deflated here, as they come.
        }
    }
    // The same calls in the same order as on the thread, so the block comes out the same, only
    // without the overlap.
    if (!m_pPipe || !m_pPipe->thread.joinable()) {
        if (m_bSegmented ? !AddSegment(m_Filling.data(), m_Filling.size())
                         : !Deflate(m_Filling.data(), m_Filling.size(), Z_NO_FLUSH)) {
            Report("Z_STREAM_ERROR != ret");
            m_bFailed = true;
        }
        m_Filling.clear();
        return;
    }
    std::unique_lock lock(m_pPipe->mutex);
    // Holds the caller back while kMaxWaiting buffers wait. A failure also ends the wait, and
    // m_bFailed then makes Write ignore further bytes.
    m_pPipe->changed.wait(lock, [this] { return m_pPipe->full.size() < kMaxWaiting || m_pPipe->bFailed; });
    if (m_pPipe->bFailed) {
        m_bFailed = true;
        return;
    }
    m_pPipe->full.push_back(std::move(m_Filling));
    m_Filling.clear();
    // An emptied buffer comes back with its capacity, so in a steady flow the same few buffers go
    // round without new allocations.
    if (!m_pPipe->empty.empty()) {
        m_Filling = std::move(m_pPipe->empty.back());
        m_pPipe->empty.pop_back();
    }
    m_pPipe->changed.notify_all();
}

// Both Finish and the destructor call this; the second call finds no joinable thread and returns.
void CZipWriter::Join()
{
    if (!m_pPipe || !m_pPipe->thread.joinable())
        return;
    {
        // Set under the mutex, so that the thread cannot check its condition, miss the flag and
        // then sleep for good.
        std::lock_guard lock(m_pPipe->mutex);
        m_pPipe->bEnd = true;
    }
    m_pPipe->changed.notify_all();
    m_pPipe->thread.join();
    // With the thread joined, the flag can be read without the lock. A failure that HandOver has
    // already passed on is not reported again.
    if (m_pPipe->bFailed && !m_bFailed) {
        Report("Z_STREAM_ERROR != ret");
        m_bFailed = true;
    }
}

// 600,000 bytes given to an unsegmented writer hand over two pieces of 262,144 and leave 75,712 in
// m_Filling for the next call or for Finish.
void CZipWriter::Write(const unsigned char* pBytes, std::size_t nLength)
{
    // A segment is handed over whole, at its end.
    if (m_bSegmented) {
        if (!m_bFailed) {
            m_Filling.insert(m_Filling.end(), pBytes, pBytes + nLength);
            m_nInput += nLength;
        }
        return;
    }
    while (!m_bFailed && nLength > 0) {
        if (m_Filling.capacity() < kPiece)
            m_Filling.reserve(kPiece);
        // m_Filling is always shorter than kPiece here, as a full one is handed over at once and a
        // failure ends the loop. The subtraction cannot wrap.
        const std::size_t nTake = std::min(nLength, kPiece - m_Filling.size());
        m_Filling.insert(m_Filling.end(), pBytes, pBytes + nTake);
        m_nInput += nTake;
        pBytes += nTake;
        nLength -= nTake;
        if (m_Filling.size() == kPiece)
            HandOver();
    }
}

void CZipWriter::EndSegment()
{
    if (m_bSegmented && !m_bFailed && !m_Filling.empty())
        HandOver();
}

bool CZipWriter::Finish(std::vector<BYTE>& block)
{
    // FinishBlock uses the stream, the block and the checksum on the caller's thread, so the
    // writer's own must have ended first.
    Join();
    // The segments are given only with the block.
    const bool bOk = FinishBlock(block);
    if (!bOk)
        m_pMade.reset();
    return bOk;
}

bool CZipWriter::FinishBlock(std::vector<BYTE>& block)
{
    if (m_bFailed)
        return false;
    // Set before the outcome is known: whether this call succeeds or not, later writes are ignored
    // and a second Finish gives false.
    m_bFailed = true;
    if (m_nInput == 0) {
        Report("0 < dwLen");
        return false;
    }
    if (m_bSegmented) {
        // The last segment needs no EndSegment. When one was called just before, m_Filling is
        // empty and nothing is added.
        if (!AddSegment(m_Filling.data(), m_Filling.size())) {
            Report("Z_STREAM_END == ret");
            return false;
        }
        m_Block.insert(m_Block.end(), kEmptyFinalBlock, kEmptyFinalBlock + sizeof(kEmptyFinalBlock));
        // The checksum goes out with its high byte first, as zlib's format has it: 0x11E60398
        // becomes 11 E6 03 98.
        for (int nShift = 24; nShift >= 0; nShift -= 8)
            m_Block.push_back(static_cast<BYTE>(m_nAdler >> nShift));
    } else if (!Deflate(m_Filling.data(), m_Filling.size(), Z_FINISH)) {
        Report("Z_STREAM_END == ret");
        return false;
    }
    m_Filling = {};
    // Zip's bound again: both sizes include the marker, so a block of the input plus 100 bytes or
    // more is refused.
    if (m_Block.size() >= m_nInput + 100)
        return false;
    block = std::move(m_Block);
    return true;
}

bool UnZip(const CRowBytes& source, CRowBytes& destination)
{
    if (!IsUsablePair(source, destination))
        return false;
    return UnZip(source.GetBuffer(), source.GetBufferSize(), destination);
}

bool UnZip(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination)
{
    if (pBytes && pBytes == destination.GetBuffer()) {
        Report("pBuffer != Destination.GetBuffer()");
        return false;
    }
    if (!pBytes || nLength == 0) {
        Report("0 < nBufferSize");
        return false;
    }
    return Inflate(pBytes, nLength, true, destination);
}

bool UnZipPrefix(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination)
{
    // Unlike UnZip, a refused call empties the destination, so what it holds after false comes
    // from this block alone.
    if (!pBytes || nLength == 0 || pBytes == destination.GetBuffer()) {
        destination.FreeBuffer();
        return false;
    }
    return Inflate(pBytes, nLength, true, destination, true);
}

bool UnZipWithoutMarker(const CRowBytes& source, CRowBytes& destination)
{
    if (!IsUsablePair(source, destination))
        return false;
    return Inflate(source.GetBuffer(), source.GetBufferSize(), false, destination);
}

// Inflates one deflate block at a time, watches for the empty stored block that ends a segment,
// and drops the history there. Each stretch of output gets its own key and checksum, and the
// checksums joined together must equal the one stored at the block's end.
bool UnZipSegments(const std::shared_ptr<const std::vector<BYTE>>& pBlock, CRowBytes& destination,
                   CZipSegments& segments)
{
    constexpr std::size_t kHead = sizeof(g_lpzsQuillboxZipHeader) + 2;
    if (!pBlock || pBlock->size() > std::numeric_limits<unsigned long>::max())
        return false;
    const unsigned char* pBytes = pBlock->data();
    const auto nLength = static_cast<unsigned long>(pBlock->size());
    // The last byte of the zlib header carries the flag 0x20 when the stream needs a preset
    // dictionary; such a block is refused.
    if (!IsZipped(pBytes, nLength) || (pBytes[kHead - 1] & 0x20) != 0 || pBytes == destination.GetBuffer())
        return false;
    z_stream strm {};
    // Raw: each segment is inflated from an empty history, so one that
    // reaches before its start fails here instead of being kept.
    if (inflateInit2(&strm, -MAX_WBITS) != Z_OK)
        return false;
    const unsigned char* pIn = pBytes + kHead;
    const std::size_t nIn = nLength - kHead;
    const std::size_t nLimit = OutputLimit(nLength);
    std::size_t nSize = std::min<std::size_t>(static_cast<std::size_t>(nLength) * 2, nLimit);
    BYTE* pOut = destination.AllocBuffer(static_cast<DWORD>(nSize), CSimpleRowBytes::Fill::Unset);
    CZipSegments found;
    std::uint32_t nAdler = 1;
    std::size_t nSegmentIn = 0;      // where the segment began, in and out
    std::size_t nSegmentOut = 0;
    std::size_t nBlockIn = 0;        // where the last block began
    std::size_t nBlockOut = 0;
    bool bOk = false;
    strm.next_in = const_cast<Bytef*>(pIn);
    strm.avail_in = static_cast<uInt>(std::min<std::size_t>(nIn, std::numeric_limits<uInt>::max()));
    strm.next_out = pOut;
    strm.avail_out = static_cast<uInt>(nSize);
    // Folds the checksum of the output since the segment's start into the total, so it must run
    // once for each stretch, in order. pOut is captured by reference because Grow may move the
    // buffer. The length is left 0 for the caller to set.
    auto endSegment = [&](std::size_t nAtOut) {
        const std::size_t nHeld = nAtOut - nSegmentOut;
        const auto nSegmentAdler = static_cast<std::uint32_t>(adler32(1, pOut + nSegmentOut, static_cast<uInt>(nHeld)));
        nAdler = static_cast<std::uint32_t>(adler32_combine(nAdler, nSegmentAdler, static_cast<z_off_t>(nHeld)));
        return CZipSegments::SSegment {nSegmentAdler, pBlock, kHead + nSegmentIn, 0};
    };
    while (pOut && nIn <= std::numeric_limits<uInt>::max()) {
        // Z_BLOCK makes inflate return at the end of each deflate block, which is the only way to
        // see where segments end.
        const int nRet = inflate(&strm, Z_BLOCK);
        const std::size_t nAtIn = static_cast<std::size_t>(strm.next_in - pIn);
        const std::size_t nAtOut = static_cast<std::size_t>(strm.next_out - pOut);
        if (nRet == Z_STREAM_END) {
            // Called for the total alone. The last stretch ends in the final block, which cannot
            // stand in the middle of another stream, so it is not kept. In a block from a
            // segmented CZipWriter this stretch is empty and leaves the total unchanged.
            endSegment(nAtOut);
            BYTE check[4];
            for (int i = 0; i < 4; ++i)
                check[i] = static_cast<BYTE>(nAdler >> (24 - 8 * i));
            // A raw inflate does not check the trailer, so the four bytes after the final block
            // are compared here.
            bOk = nIn - nAtIn >= 4 && std::memcmp(pIn + nAtIn, check, 4) == 0;
            // From here on nSize is the length produced, to which the buffer is cut below.
            nSize = nAtOut;
            break;
        }
        if (nRet != Z_OK)
            break;
        // Bit 128 marks a block boundary, and the low three bits count unused bits in the last
        // byte read. An empty stored block is three header bits, padding and 00 00 FF FF: four
        // bytes when the header fits into the bits left over from the block before, five when it
        // needs a new byte.
        if (strm.data_type & 128) {
            // Between blocks: the one just read ended a segment when it was
            // an empty stored block.
            const bool bEnd = nAtOut == nBlockOut && (strm.data_type & 7) == 0 && nAtIn >= nBlockIn + 4 &&
                              nAtIn - nBlockIn <= 5 && std::memcmp(pIn + nAtIn - 4, kSegmentEnd, 4) == 0;
            nBlockIn = nAtIn;
            nBlockOut = nAtOut;
            if (bEnd) {
                // Two ends in a row enclose no bytes; such a segment is not kept.
                if (nAtOut > nSegmentOut) {
                    CZipSegments::SSegment segment = endSegment(nAtOut);
                    // The length takes in the ending stored block, so that AddSegment can copy the
                    // bytes as they stand and go on at a byte boundary.
                    segment.nLength = nAtIn - nSegmentIn;
                    found.Add(CZipSegments::KeyOf(pOut + nSegmentOut, nAtOut - nSegmentOut), std::move(segment));
                }
                // Forgets the window but leaves the input and output positions alone. A later
                // segment that refers back beyond its own start now fails instead of entering the
                // table.
                if (inflateReset(&strm) != Z_OK)
                    break;
                nSegmentIn = nAtIn;
                nSegmentOut = nAtOut;
            }
        } else if (strm.avail_out != 0) {
            break;   // the input ends inside a block
        }
        // Input used up before the final block: the next call fails.
        if (strm.avail_out == 0 && !Grow(destination, strm, nIn, nLimit, pOut, nSize))
            break;
    }
    inflateEnd(&strm);
    if (!bOk || (nSize > 0 && !destination.ReAllocBuffer(static_cast<DWORD>(nSize), false))) {
        destination.FreeBuffer();
        return false;
    }
    if (nSize == 0)
        destination.FreeBuffer();
    // Done last, so that a failure leaves the caller's table untouched. The assignment replaces
    // what the table held before.
    segments = std::move(found);
    return true;
}
