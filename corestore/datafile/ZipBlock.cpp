#include "corestore/datafile/ZipBlock.h"

#include "platform/logbook/logbook.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

const BYTE g_lpzsQuillboxZipHeader[4] = {0x04, 0x03, 0x08, 0x00};

namespace {

constexpr const char* kSource = "ZipBlock";
constexpr std::size_t kGrowBy = 65535;

void Report(const char* pExpression)
{
    _brassert_(pExpression, kSource, __LINE__);
}

bool IsZlibHeader(const unsigned char* pBytes)
{
    unsigned cmf = pBytes[0];
    unsigned flg = pBytes[1];
    return (cmf & 0x0F) == 8 && (cmf * 256 + flg) % 31 == 0;
}

// A source that is neither empty nor the destination itself.
bool IsUsablePair(const CRowBytes& source, const CRowBytes& destination)
{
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
    if (nInput <= std::numeric_limits<std::size_t>::max() / zipblock::kMaxRatio)
        nLimit = std::max(nLimit, nInput * zipblock::kMaxRatio);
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
    thread_local std::unique_ptr<libdeflate_decompressor, Free> pDecompressor(libdeflate_alloc_decompressor());
    if (!pDecompressor || nIn == 0)
        return false;
    // Text deflates to a third or a fifth; a large block's unused pages are
    // never touched.
    constexpr std::size_t kGuessRatio = 16;
    const std::size_t nGuess =
        std::min(nLimit, nIn <= (nLimit - 4096) / kGuessRatio ? nIn * kGuessRatio + 4096 : nLimit);
    BYTE* pOut = destination.AllocBuffer(static_cast<DWORD>(nGuess), CSimpleRowBytes::Fill::Unset);
    if (!pOut)
        return false;
    std::size_t nProduced = 0;
    if (libdeflate_zlib_decompress(pDecompressor.get(), pIn, nIn, pOut, nGuess, &nProduced) != LIBDEFLATE_SUCCESS) {
        destination.FreeBuffer();
        return false;
    }
    if (nProduced == 0)
        destination.FreeBuffer();
    else if (nProduced < nGuess && !destination.ReAllocBuffer(static_cast<DWORD>(nProduced), false))
        return false;
    return true;
}

bool Inflate(const unsigned char* pBytes, unsigned long nLength, bool bSkipMarker, CRowBytes& destination,
             bool bKeepPrefix = false)
{
    if (!bKeepPrefix) {
        const std::size_t nSkip = bSkipMarker && nLength >= sizeof(g_lpzsQuillboxZipHeader)
                                      ? sizeof(g_lpzsQuillboxZipHeader) : 0;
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
            if (nRet == Z_OK) {
                if (strm.avail_out != 0) {
                    // Input used up before the stream ended: a cut block.
                    Report("0 == strm.avail_out");
                    break;
                }
                if (nSize >= nLimit)
                    break;
                // The rest of the input is taken to inflate as the part read
                // did, and the block grows by half at least: a large block is
                // copied a few times, not once every kGrowBy bytes.
                const std::size_t nRead = nIn - strm.avail_in;
                const std::size_t nGuess =
                    nRead > 0 ? static_cast<std::size_t>(static_cast<double>(strm.avail_in) / nRead * nSize) : 0;
                std::size_t nMore = std::min(std::max({kGrowBy, nSize / 2, nGuess + nGuess / 8}), nLimit - nSize);
                pOut = destination.ReAllocBuffer(static_cast<DWORD>(nSize + nMore), false,
                                                 CSimpleRowBytes::Fill::Unset);
                if (!pOut) {
                    Report("pByte");
                    break;
                }
                strm.next_out = pOut + nSize;
                strm.avail_out = static_cast<uInt>(nMore);
                nSize += nMore;
                continue;
            }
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
    const std::size_t nProduced = pOut ? nSize - strm.avail_out : 0;
    inflateEnd(&strm);
    if (!bOk) {
        if (bKeepPrefix && nProduced > 0 && destination.ReAllocBuffer(static_cast<DWORD>(nProduced), false))
            return false;
        destination.FreeBuffer();
    }
    return bOk;
}

}  // namespace

bool IsZipped(const unsigned char* pBytes, unsigned long nLength)
{
    if (!pBytes || nLength < 9 || std::memcmp(pBytes, g_lpzsQuillboxZipHeader, 4) != 0)
        return false;
    return IsZlibHeader(pBytes + 4) && (pBytes[4] >> 4) < 8;
}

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
    if (nLength > std::numeric_limits<DWORD>::max() - 100)
        return false;
    z_stream strm {};
    if (deflateInit(&strm, 1) != Z_OK) {
        Report("Z_OK == ret");
        return false;
    }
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
constexpr std::size_t kMaxWaiting = 4;
}  // namespace

struct CZipWriter::CStream {
    z_stream strm {};
};

// Between the writer and its thread: the buffers to deflate, in order, and
// the emptied ones to fill again. While the thread runs it alone uses the
// zlib stream and the block.
struct CZipWriter::CPipe {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<BYTE>> full;
    std::vector<std::vector<BYTE>> empty;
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
    m_Block.assign(g_lpzsQuillboxZipHeader, g_lpzsQuillboxZipHeader + sizeof(g_lpzsQuillboxZipHeader));
}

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
        if (ret == Z_STREAM_ERROR)
            return false;
        m_Block.insert(m_Block.end(), chunk, chunk + (sizeof(chunk) - strm.avail_out));
        if (nFlush == Z_FINISH ? ret == Z_STREAM_END : strm.avail_in == 0 && strm.avail_out != 0)
            return true;
    }
}

void CZipWriter::HandOver()
{
    if (!m_pPipe) {
        auto pPipe = std::make_unique<CPipe>();
        try {
            pPipe->thread = std::thread([this, pPipe = pPipe.get()] {
                std::unique_lock lock(pPipe->mutex);
                for (;;) {
                    pPipe->changed.wait(lock, [pPipe] { return !pPipe->full.empty() || pPipe->bEnd; });
                    if (pPipe->full.empty())
                        return;
                    std::vector<BYTE> bytes = std::move(pPipe->full.front());
                    pPipe->full.pop_front();
                    const bool bDeflate = !pPipe->bFailed;
                    lock.unlock();
                    // Nothing may leave the thread: a block that cannot grow
                    // fails the writer, as zlib's own failure does.
                    bool bOk = true;
                    try {
                        bOk = !bDeflate || Deflate(bytes.data(), bytes.size(), Z_NO_FLUSH);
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
    if (!m_pPipe || !m_pPipe->thread.joinable()) {
        if (!Deflate(m_Filling.data(), m_Filling.size(), Z_NO_FLUSH)) {
            Report("Z_STREAM_ERROR != ret");
            m_bFailed = true;
        }
        m_Filling.clear();
        return;
    }
    std::unique_lock lock(m_pPipe->mutex);
    m_pPipe->changed.wait(lock, [this] { return m_pPipe->full.size() < kMaxWaiting || m_pPipe->bFailed; });
    if (m_pPipe->bFailed) {
        m_bFailed = true;
        return;
    }
    m_pPipe->full.push_back(std::move(m_Filling));
    m_Filling.clear();
    if (!m_pPipe->empty.empty()) {
        m_Filling = std::move(m_pPipe->empty.back());
        m_pPipe->empty.pop_back();
    }
    m_pPipe->changed.notify_all();
}

void CZipWriter::Join()
{
    if (!m_pPipe || !m_pPipe->thread.joinable())
        return;
    {
        std::lock_guard lock(m_pPipe->mutex);
        m_pPipe->bEnd = true;
    }
    m_pPipe->changed.notify_all();
    m_pPipe->thread.join();
    if (m_pPipe->bFailed && !m_bFailed) {
        Report("Z_STREAM_ERROR != ret");
        m_bFailed = true;
    }
}

void CZipWriter::Write(const unsigned char* pBytes, std::size_t nLength)
{
    while (!m_bFailed && nLength > 0) {
        if (m_Filling.capacity() < kPiece)
            m_Filling.reserve(kPiece);
        const std::size_t nTake = std::min(nLength, kPiece - m_Filling.size());
        m_Filling.insert(m_Filling.end(), pBytes, pBytes + nTake);
        m_nInput += nTake;
        pBytes += nTake;
        nLength -= nTake;
        if (m_Filling.size() == kPiece)
            HandOver();
    }
}

bool CZipWriter::Finish(std::vector<BYTE>& block)
{
    Join();
    if (m_bFailed)
        return false;
    m_bFailed = true;
    if (m_nInput == 0) {
        Report("0 < dwLen");
        return false;
    }
    if (!Deflate(m_Filling.data(), m_Filling.size(), Z_FINISH)) {
        Report("Z_STREAM_END == ret");
        return false;
    }
    m_Filling = {};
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
