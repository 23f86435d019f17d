/*
 * Checks the stream helper, which writes values to a stream and reads them back, down to the
 * single byte. A table of values is written, compared with the expected bytes and read again
 * through a second helper; separate tests feed hand-made bytes to the reader to see how damaged or
 * short input ends. Further tests cover masked texts, stream versions, memory blocks, embedded
 * compound files and copies to and from disk. Helpers here often have no data file behind them,
 * and those that do take version and confidential mode from it unless the helper has its own
 * version.
 */
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/QBXID.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/refcounted.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::BytesOf;
using testsupport::Hex;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

// Takes ints so that the tables can be written without casts; each value is cut to its low byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> out;
    for (int v : values)
        out.push_back(static_cast<BYTE>(v));
    return out;
}

// Runs the write on a new memory stream and returns all bytes it left. Without a data file the
// helper masks no texts.
template <class F>
std::vector<BYTE> Written(F write, CSaveLoad* pSaveLoad = nullptr)
{
    CQBXStreamHelper sh(pSaveLoad, NewMemoryStream());
    write(sh);
    return BytesOf(sh.GetStream());
}

// --- Value layouts --------------------------------------------------------

struct ValueCase {
    const char* name;
    // Writes one value with operator<< to a helper at the start of an empty stream.
    std::function<void(CQBXStreamHelper&)> write;
    std::vector<BYTE> bytes;
    // Reads the value back and tells whether it is the one written.
    std::function<bool(CQBXStreamHelper&)> readsBack;
};

// GoogleTest finds this function through the type's namespace and prints the name of a failing row
// instead of the object's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each byte has its own value, so a swapped one is seen. Data1 to Data3 are integers and are
// stored low byte first, 0x00112233 as 33 22 11 00, while the eight bytes of Data4 keep their
// order.
GUID SampleGuid()
{
    GUID g;
    g.Data1 = 0x00112233;
    g.Data2 = 0x4455;
    g.Data3 = 0x6677;
    const BYTE d4[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    std::memcpy(g.Data4, d4, 8);
    return g;
}

// The values are picked to be recognised at their offsets: -13 is stored as F3 FF FF FF and 700,
// which is 0x2BC, as BC 02 00 00.
LOGFONTA SampleFont()
{
    LOGFONTA f;
    f.lfHeight = -13;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfCharSet = 0xEE;
    f.lfPitchAndFamily = 0x22;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

// Integers are little-endian: the year 2024 is 0x07E8 and gives E8 07. A text is a count of UTF-16
// units, the units and a NUL that the count leaves out. Its last row has the count 3 for two
// characters, since the second one needs the surrogate pair D834 DD1E. An empty text has no NUL
// either, just its count. Changing a row's bytes means that files already stored in that layout no
// longer read the same.
const ValueCase kValues[] = {
    {"boolIsOneByte", [](CQBXStreamHelper& sh) { sh << true; }, Bytes({1}),
     [](CQBXStreamHelper& sh) { bool b = false; sh >> b; return b; }},
    {"shortIsTwoBytesLittleEndian", [](CQBXStreamHelper& sh) { sh << std::int16_t {-2}; }, Bytes({0xFE, 0xFF}),
     [](CQBXStreamHelper& sh) { std::int16_t v = 0; sh >> v; return v == -2; }},
    {"longIsFourBytes", [](CQBXStreamHelper& sh) { sh << LONG {0x01020304}; }, Bytes({4, 3, 2, 1}),
     [](CQBXStreamHelper& sh) { LONG v = 0; sh >> v; return v == 0x01020304; }},
    {"negativeIntInTwosComplement", [](CQBXStreamHelper& sh) { sh << -1; }, Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
     [](CQBXStreamHelper& sh) { int v = 0; sh >> v; return v == -1; }},
    {"floatIsIeeeSingle", [](CQBXStreamHelper& sh) { sh << 1.0f; }, Bytes({0, 0, 0x80, 0x3F}),
     [](CQBXStreamHelper& sh) { float v = 0; sh >> v; return v == 1.0f; }},
    {"doubleIsIeeeDouble", [](CQBXStreamHelper& sh) { sh << 2.5; }, Bytes({0, 0, 0, 0, 0, 0, 4, 0x40}),
     [](CQBXStreamHelper& sh) { double v = 0; sh >> v; return v == 2.5; }},
    {"int64IsEightBytes", [](CQBXStreamHelper& sh) { sh << LONGLONG {-2}; },
     Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     [](CQBXStreamHelper& sh) { LONGLONG v = 0; sh >> v; return v == -2; }},
    {"dateIsItsFourBytes", [](CQBXStreamHelper& sh) { sh << CDate(2024, 3, 9); }, Bytes({9, 3, 0xE8, 0x07}),
     [](CQBXStreamHelper& sh) { CDate d; sh >> d; return d == CDate(2024, 3, 9); }},
    {"timeIsSecondsSince1970", [](CQBXStreamHelper& sh) { sh << CTime(86400); },
     Bytes({0x80, 0x51, 1, 0, 0, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { CTime t; sh >> t; return t.GetTime() == 86400; }},
    {"sizeIsCxThenCy", [](CQBXStreamHelper& sh) { sh << SIZE {1, 2}; }, Bytes({1, 0, 0, 0, 2, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { SIZE s; sh >> s; return s == SIZE {1, 2}; }},
    {"pointIsXThenY", [](CQBXStreamHelper& sh) { sh << POINT {-1, 3}; },
     Bytes({0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { POINT p; sh >> p; return p == POINT {-1, 3}; }},
    {"oleDateIsTheDoubleThenTheStatus",
     [](CQBXStreamHelper& sh) {
         // The value 1.5 is 0x3FF8000000000000 and the status null is stored as 2. The status does
         // not blank the value: both come back.
         COleDateTime t(1.5);
         t.SetStatus(COleDateTime::null);
         sh << t;
     },
     Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 2, 0, 0, 0}),
     [](CQBXStreamHelper& sh) {
         COleDateTime t;
         sh >> t;
         return t.m_dt == 1.5 && t.GetStatus() == COleDateTime::null;
     }},
    {"oleSpanIsTheDaysThenTheStatus", [](CQBXStreamHelper& sh) { sh << COleDateTimeSpan(0.5); },
     Bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { COleDateTimeSpan s; sh >> s; return s.m_span == 0.5; }},
    {"guidIsItsWindowsLayout", [](CQBXStreamHelper& sh) { sh << SampleGuid(); },
     Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}),
     [](CQBXStreamHelper& sh) { GUID g; sh >> g; return g == SampleGuid(); }},
    {"identifierIsItsGuid", [](CQBXStreamHelper& sh) { sh << CQBXID(SampleGuid()); },
     Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}),
     [](CQBXStreamHelper& sh) { CQBXID id; sh >> id; return id == CQBXID(SampleGuid()); }},
    {"rectIsLeftTopRightBottom", [](CQBXStreamHelper& sh) { sh << RECT {1, 2, 3, 4}; },
     Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { RECT r; sh >> r; return r == RECT {1, 2, 3, 4}; }},
    {"systemTimeIsEightWords",
     [](CQBXStreamHelper& sh) { sh << SYSTEMTIME {2024, 3, 6, 9, 10, 30, 15, 250}; },
     Bytes({0xE8, 7, 3, 0, 6, 0, 9, 0, 10, 0, 30, 0, 15, 0, 250, 0}),
     [](CQBXStreamHelper& sh) {
         // The third word is the day of the week counted from Sunday as 0, so Saturday, 9 March
         // 2024, has 6 before the day 9.
         SYSTEMTIME t;
         sh >> t;
         return t == SYSTEMTIME {2024, 3, 6, 9, 10, 30, 15, 250};
     }},
    {"emptyTextIsTheCountAlone", [](CQBXStreamHelper& sh) { sh << std::string(); }, Bytes({0, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { std::string t = "x"; sh >> t; return t.empty(); }},
    {"textIsCountUnitsAndTerminator", [](CQBXStreamHelper& sh) { sh << std::string("abc"); },
     Bytes({3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0}),
     [](CQBXStreamHelper& sh) { std::string t; sh >> t; return t == "abc"; }},
    {"textCountsUtf16Units", [](CQBXStreamHelper& sh) { sh << std::string("\xC3\xA9\xF0\x9D\x84\x9E"); },
     Bytes({3, 0, 0, 0, 0xE9, 0, 0x34, 0xD8, 0x1E, 0xDD, 0, 0}),
     [](CQBXStreamHelper& sh) { std::string t; sh >> t; return t == "\xC3\xA9\xF0\x9D\x84\x9E"; }},
};

class StreamValue : public ::testing::TestWithParam<ValueCase> {};

// Runs once for each row of kValues.
TEST_P(StreamValue, HasItsLayoutAndReadsBack)
{
    const ValueCase& c = GetParam();
    std::vector<BYTE> bytes = Written(c.write);
    // Compared as hex text so that a failure shows both layouts in readable form.
    EXPECT_EQ(Hex(bytes), Hex(c.bytes));
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    EXPECT_TRUE(c.readsBack(in));
    // Records are values in a row without separators, so one byte too many or too few would shift
    // every value behind it.
    EXPECT_EQ(in.GetPos(), bytes.size()) << "the reader consumes exactly the value";
}

// The row names become parts of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, StreamValue, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamHelper, FontIsSixtyBytesWithItsFaceName)
{
    std::vector<BYTE> bytes = Written([](CQBXStreamHelper& sh) { sh << SampleFont(); });
    // Five 4-byte numbers, eight single bytes and a face name of 32 one-byte characters: 20 + 8 +
    // 32 = 60.
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 4}), "F3 FF FF FF");
    // The weight is the fifth number and so starts at 16; the single bytes follow from 20 and the
    // face name from 28.
    EXPECT_EQ(Hex({bytes.begin() + 16, bytes.begin() + 20}), "BC 02 00 00");
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[23], 0xEE);
    EXPECT_EQ(bytes[27], 0x22);
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 33), "Arial");
    // The NUL behind the five letters of "Arial", at 28 + 5.
    EXPECT_EQ(bytes[33], 0);
    LOGFONTA back;
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    in >> back;
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_STREQ(back.lfFaceName, "Arial");
}

TEST(StreamHelper, FontFaceFillingAllItsBytesStillEnds)
{
    // All 32 bytes of the face name are 'A', so the input brings no NUL. The reader has to put one
    // in the last place, which leaves 31 characters; without it strlen would run past the array.
    std::vector<BYTE> bytes(60, 'A');
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    LOGFONTA font;
    in >> font;
    EXPECT_EQ(std::strlen(font.lfFaceName), 31u);
}

TEST(StreamHelper, TextStopsAtTheFirstNulUnit)
{
    // Count 4, units a b NUL c NUL: stored files may hold units behind a NUL.
    std::vector<BYTE> bytes = Bytes({4, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0, 0x63, 0, 0, 0});
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "ab");
    // All 14 bytes are consumed, 4 for the count and 10 for five units, although the text ends
    // after two. Stopping at the NUL would leave the next value misplaced.
    EXPECT_EQ(in.GetPos(), bytes.size());
}

TEST(StreamHelper, NegativeTextCountReadsEmptyAndConsumesTheCountOnly)
{
    // The count reads as -1. The old text is cleared, and the two bytes behind the count stay for
    // the next read.
    std::vector<BYTE> bytes = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0});
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    std::string text = "old";
    in >> text;
    EXPECT_EQ(text, "");
    EXPECT_EQ(in.GetPos(), 4u);
}

TEST(StreamHelper, ATextCountBeyondTheStreamRaisesBeforeAllocating)
{
    // 2^31 - 1 units announced in a stream of six bytes.
    std::vector<BYTE> bytes = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0});
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    std::string text;
    try {
        in >> text;
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "nRead==nChars*sizeof(wchar_t)");
        // With the terminator it is 2^31 units of two bytes, which is 2^32 bytes. The product does
        // not fit 32 bits, where it would wrap to 0 and look like a valid size. Of the six bytes
        // two are left after the count.
        EXPECT_NE(e.GetDetails().find("4294967296 bytes announced, 2 left"), std::string::npos) << e.GetDetails();
    }
}

TEST(StreamHelper, AShortValueNamesTheStreamAndTheOffset)
{
    CComPtr<IStorage> pStorage = testsupport::NewMemoryStorage();
    // The stream is made inside a storage so that it has a name the error text can give.
    testsupport::PutStream(pStorage, u"Probe", Bytes({1, 2, 3, 4, 5, 6}));
    CComPtr<IStream> pStream;
    ASSERT_EQ(pStorage->OpenStream(u"Probe", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream), S_OK);
    CQBXStreamHelper in(nullptr, pStream);
    // Takes four of the six bytes; the double below needs eight and finds two.
    int a = 0;
    in >> a;
    testsupport::CLogCapture log;
    try {
        double d = 0;
        in >> d;
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "nRead==sizeof(_x)");
        EXPECT_NE(e.GetDetails().find("stream \"Probe\""), std::string::npos) << e.GetDetails();
        EXPECT_NE(e.GetDetails().find("8 bytes ends after 2"), std::string::npos) << e.GetDetails();
    }
    EXPECT_TRUE(log.HasAssertion("nRead==sizeof(_x)"));
}

TEST(StreamHelper, ValuesWithoutAStreamRaise)
{
    // A helper made without a stream raises on reading and writing alike, raw bytes included.
    CQBXStreamHelper empty;
    int n = 0;
    EXPECT_THROW(empty >> n, CQBXException);
    EXPECT_THROW(empty << std::string("x"), CQBXException);
    BYTE b[2] = {};
    EXPECT_THROW(empty.Write(b, 2), CQBXException);
}

TEST(StreamHelper, RawBytesAreWrittenAsTheyAre)
{
    const BYTE raw[] = {9, 8, 7};
    std::vector<BYTE> bytes = Written([&](CQBXStreamHelper& sh) {
        sh.Write(raw, 3);
        testsupport::CLogCapture log;
        // A null buffer is asserted and writes nothing, as the three bytes checked below show. It
        // does not raise.
        sh.Write(nullptr, 3);
        EXPECT_TRUE(log.HasAssertion("lpBuf != NULL"));
    });
    EXPECT_EQ(Hex(bytes), "09 08 07");
    BYTE back[4] = {};
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    // Asking for four bytes where three are left raises; the caller is not handed a short count.
    EXPECT_THROW(in.Read(back, 4), CQBXException);
}

TEST(StreamHelper, GetSizeKeepsThePosition)
{
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(Bytes({1, 2, 3, 4, 5, 6, 7, 8})));
    // A position that is neither start nor end shows whether GetSize returns to where it was.
    // Remaining is 8 - 3 = 5.
    sh.Seek(3);
    EXPECT_EQ(sh.GetSize(), 8u);
    EXPECT_EQ(sh.GetPos(), 3u);
    EXPECT_EQ(sh.GetRemaining(), 5u);
    sh.SeekToEnd();
    EXPECT_EQ(sh.GetPos(), 8u);
}

// --- Confidential mode and versions ------------------------------------------

TEST(StreamHelper, ConfidentialModeMasksTextsButNotDirectOnes)
{
    CSaveLoad file(nullptr, nullptr, false, true);
    // With the mode set, operator<< replaces letters and digits by x and keeps blanks and full
    // stops, so lengths and word breaks survive. WriteDirect skips the masking.
    file.SetConfidentialMode(1);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    sh << std::string("Meet at 10.30");
    sh.WriteDirect("Meet at 10.30");
    // The reader has no data file, so what it returns is what the stream holds.
    CQBXStreamHelper in(nullptr, MemoryStreamOf(BytesOf(sh.GetStream())));
    std::string masked, direct;
    in >> masked >> direct;
    EXPECT_EQ(masked, "xxxx xx xx.xx");
    EXPECT_EQ(direct, "Meet at 10.30");
}

TEST(StreamHelper, MaskingReplacesCharactersNotBytes)
{
    // Each character becomes a single x whatever its length in UTF-8: the two bytes of an accented
    // e and the three of the dash give one each. The tab stays.
    EXPECT_EQ(CQBXStreamHelper::GetNonConfidential("\xC3\xA9t\xC3\xA9\t\xE2\x80\x94."), "xxx\tx.");
    // The wide blank U+3000 is kept as white space. The literal is split because a b right after
    // \x80 would be read as another hex digit.
    EXPECT_EQ(CQBXStreamHelper::GetNonConfidential("a\xE3\x80\x80" "b"), "x\xE3\x80\x80x");
}

TEST(StreamHelper, OwnVersionWinsOverTheDataFile)
{
    CSaveLoad file(nullptr, nullptr, false, true);
    // The two versions differ so that a getter answering with the wrong one is noticed.
    file.SetStreamVersion(1103);
    file.SetSavingVersion(1104);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    EXPECT_EQ(sh.GetStreamVersion(), 1103);
    EXPECT_EQ(sh.GetSavingStreamVersion(), 1104);
    // From here the helper's own version hides the data file's 1103, until Reset drops it. The
    // link to the data file outlasts Reset.
    sh.SetStreamVersion(1024);
    EXPECT_EQ(sh.GetStreamVersion(), 1024);
    sh.Reset();
    EXPECT_EQ(sh.GetStreamVersion(), 1103) << "Reset forgets the own version";
    EXPECT_EQ(sh.GetSaveLoad(), &file);
}

TEST(StreamHelper, AVersionOutOfRangeIsAssertedAndAnswered)
{
    CSaveLoad file(nullptr, nullptr, false, true);
    // One above the highest version supported, which the assertion names as SV_MaxSupported. The
    // getter logs the assertion and still returns the number.
    file.SetStreamVersion(1105);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    testsupport::CLogCapture log;
    EXPECT_EQ(sh.GetStreamVersion(), 1105);
    EXPECT_TRUE(log.HasAssertion("nVersion>0 && nVersion<=SV_MaxSupported"));
    CQBXStreamHelper lone;
    // With neither a version of its own nor a data file the answer is -1, and the confidential
    // mode is off.
    EXPECT_EQ(lone.GetStreamVersion(), -1);
    EXPECT_EQ(lone.GetConfidentialMode(), 0);
}

// --- Blocks -----------------------------------------------------------------

TEST(StreamHelper, AGlobalBlockIsItsSizeAndItsBytes)
{
    // Movable memory has to be locked to get at its bytes. The block stays the test's: writing
    // does not free it.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(hBlock), "xyz", 3);
    GlobalUnlock(hBlock);
    std::vector<BYTE> bytes = Written([&](CQBXStreamHelper& sh) {
        sh.WriteHGlobal(hBlock, 3);
        // A null block is written as a size of 0 and no bytes, the last four bytes of the eleven.
        sh.WriteHGlobal(nullptr, 0);
    });
    GlobalFree(hBlock);
    EXPECT_EQ(Hex(bytes), "03 00 00 00 78 79 7A 00 00 00 00");
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    DWORD nSize = 0;
    // Returns a new block that the caller has to free, and the size stored in the stream.
    HGLOBAL hBack = in.ReadHGlobal(&nSize);
    ASSERT_NE(hBack, nullptr);
    EXPECT_EQ(nSize, 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(hBack), "xyz", 3), 0);
    GlobalUnlock(hBack);
    GlobalFree(hBack);
    // A stored size of 0 gives no block at all, so null is a valid answer here and not an error.
    EXPECT_EQ(in.ReadHGlobal(&nSize), nullptr);
    EXPECT_EQ(nSize, 0u);
    EXPECT_EQ(in.GetPos(), bytes.size()) << "a size of 0 reads its 4 bytes only";
}

TEST(StreamHelper, AGlobalBlockLongerThanTheStreamRaises)
{
    // The size field announces 4294967295 bytes and two follow.
    CQBXStreamHelper in(nullptr, MemoryStreamOf(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2})));
    EXPECT_THROW(in.ReadHGlobal(nullptr), CQBXException);
}

// A compound file in memory that holds the stream "Inner" (one byte, 42).
CComPtr<ILockBytes> EmbeddedStorage()
{
    CComPtr<ILockBytes> pBytes;
    // TRUE makes the memory go with the last reference to the lock bytes, so nobody has to free
    // it.
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
    CComPtr<IStorage> pInner;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pInner),
              S_OK);
    // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value, so
    // a failed creation is caught here.
    if (pInner) {
        testsupport::PutStream(pInner, u"Inner", Bytes({42}));
        // Flushes the stream into pBytes, which is returned and outlives pInner.
        EXPECT_EQ(pInner->Commit(STGC_DEFAULT), S_OK);
    }
    return pBytes;
}

TEST(StreamHelper, AnEmbeddedStorageRoundTrips)
{
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    DWORD nWritten = sh.WriteLockBytes(EmbeddedStorage());
    // The header of a compound file alone is 512 bytes, so a larger count shows that contents were
    // written too.
    EXPECT_GT(nWritten, 512u);
    // Writing has left the position at the end of the block; reading has to start at its size
    // field.
    sh.Seek(0);
    CComPtr<IStorage> pBack;
    CComPtr<ILockBytes> pBackBytes;
    // Gives back the storage and, if asked, the bytes under it. The count agrees with the one from
    // writing.
    EXPECT_EQ(sh.ReadFlatStg(pBack, &pBackBytes), nWritten);
    ASSERT_TRUE(pBack);
    EXPECT_TRUE(pBackBytes);
    // The byte 42 is 2A in hex.
    EXPECT_EQ(Hex(testsupport::StreamBytes(pBack, u"Inner")), "2A");
}

TEST(StreamHelper, AnEmbeddedStorageWithADamagedHeaderRaisesNamingTheCheck)
{
    CQBXStreamHelper out(nullptr, NewMemoryStream());
    out.WriteLockBytes(EmbeddedStorage());
    std::vector<BYTE> bytes = BytesOf(out.GetStream());
    bytes.at(4 + 28) = 0xFF;  // the byte order mark, behind the block's size
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    CComPtr<IStorage> pStorage;
    try {
        in.ReadFlatStg(pStorage, nullptr);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        // The offset in the message counts from the start of the compound file: 28 is 0x1C,
        // without the four bytes of the block's size.
        EXPECT_NE(e.GetErrorMessage().find("\r\nThe compound file is damaged: byte order mark is not FFFE at offset "
                                           "0x1C"),
                  std::string::npos)
            << e.GetErrorMessage();
    }
    // A failed read leaves the caller's pointer empty.
    EXPECT_FALSE(pStorage);
}

TEST(StreamHelper, RowBytesOfADamagedEmbeddedStorageRaise)
{
    // A block of 8 bytes that is no compound file.
    CQBXStreamHelper in(nullptr, MemoryStreamOf(Bytes({8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})));
    CComPtr<IStorage> pStorage;
    EXPECT_THROW(in.ReadFlatStg(pStorage, nullptr), CQBXException);
    EXPECT_FALSE(pStorage);
}

// --- Copies ----------------------------------------------------------------

TEST(StreamHelper, CopyStreamToCopiesTheRest)
{
    CQBXStreamHelper from(nullptr, MemoryStreamOf(Bytes({1, 2, 3, 4})));
    CQBXStreamHelper to(nullptr, NewMemoryStream());
    EXPECT_EQ(from.CopyStreamTo(to), S_OK);
    EXPECT_EQ(Hex(BytesOf(to.GetStream())), "01 02 03 04");
    CQBXStreamHelper none;
    ULARGE_INTEGER n {};
    // A missing source or target is reported as E_FAIL by these two; they do not raise.
    EXPECT_EQ(none.CopyStreamTo(to.GetStream(), n, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(to.CopyStreamFrom(nullptr, n, nullptr, nullptr), E_FAIL);
}

TEST(StreamHelper, DiskFilesLargerThanTheBufferAreCopiedWhole)
{
    std::string folder = testsupport::MakeTempFolder("copy");
    // The length is 10 MiB plus 4097 bytes, no multiple of 4096, so the copy ends with a partial
    // piece.
    std::string content(10485760 + 4097, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 4096 makes neighbouring blocks differ, so a
    // block repeated or swapped during the copy is noticed.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 4096);
    testsupport::WriteFile(folder + "/big.bin", content);
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    // Four bytes in front of the copy: CopyFromFile has to go on at the current position, and
    // CopyToFile after Seek(4) has to leave them out.
    sh << 7;
    sh.CopyFromFile(folder + "/big.bin");
    EXPECT_EQ(sh.GetSize(), content.size() + 4);
    sh.Seek(4);
    sh.CopyToFile(folder + "/back.bin");
    // A plain comparison, so that a failure does not print ten megabytes.
    EXPECT_TRUE(testsupport::ReadFile(folder + "/back.bin") == content);
}

TEST(StreamHelper, CopyingFromAMissingOrEmptyFileRaises)
{
    std::string folder = testsupport::MakeTempFolder("copy");
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    try {
        sh.CopyFromFile(folder + "/missing");
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "Cannot open file " + folder + "/missing");
    }
    testsupport::WriteFile(folder + "/empty", "");
    try {
        // An empty file raises like a missing one, but its text is found in the details instead of
        // the description.
        sh.CopyFromFile(folder + "/empty");
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDetails(), "File " + folder + "/empty is empty. Won'nt be saved");
    }
    EXPECT_THROW(sh.CopyToFile(folder + "/out"), CQBXException) << "the stream is empty";
    // The failure has to leave no empty output file behind.
    EXPECT_FALSE(testsupport::FileExists(folder + "/out"));
}

// A stream of ten bytes whose reads fail.
class CUnreadableStream final : public CRefCounted<IStream> {
public:
    HRESULT QueryInterface(REFIID, void** pp) override { *pp = nullptr; return E_NOINTERFACE; }
    // The fault under test: no bytes and an error code, whatever the position.
    HRESULT Read(void*, ULONG, ULONG* pcb) override { if (pcb) *pcb = 0; return STG_E_READFAULT; }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // Positions are really tracked, so asking for size or position works and the copy fails at
    // reading, not before.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override
    {
        m_nPos = origin == STREAM_SEEK_END ? 10 + move.QuadPart : origin == STREAM_SEEK_CUR ? m_nPos + move.QuadPart
                                                                                            : move.QuadPart;
        if (pos)
            pos->QuadPart = static_cast<ULONGLONG>(m_nPos);
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_FAIL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_FAIL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_FAIL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_FAIL; }
    // Reports ten bytes, in agreement with seeking to the end, so the stream does not pass for an
    // empty one.
    HRESULT Stat(STATSTG* p, DWORD) override { *p = STATSTG {}; p->cbSize.QuadPart = 10; return S_OK; }
    HRESULT Clone(IStream**) override { return E_FAIL; }

private:
    LONGLONG m_nPos = 0;
};

TEST(StreamHelper, CopyToFileKeepsTheOldFileWhenTheStreamFails)
{
    std::string folder = testsupport::MakeTempFolder("copy");
    testsupport::WriteFile(folder + "/keep", "old contents");
    CComPtr<IStream> stream;
    // Attach takes the pointer over without adding a reference.
    stream.Attach(new CUnreadableStream);
    {
        // The helper is gone before the folder is looked at, so anything it still held is closed
        // by then.
        CQBXStreamHelper sh(nullptr, stream);
        EXPECT_THROW(sh.CopyToFile(folder + "/keep"), CQBXException);
    }
    EXPECT_EQ(testsupport::ReadFile(folder + "/keep"), "old contents");
    DIR* pDir = ::opendir(folder.c_str());
    // Counts the entries whose names do not begin with a dot, which leaves out the folder itself
    // and its parent.
    int nFiles = 0;
    while (dirent* pEntry = ::readdir(pDir))
        nFiles += pEntry->d_name[0] != '.';
    ::closedir(pDir);
    EXPECT_EQ(nFiles, 1) << "no part-written file is left beside it";
}

// --- The model's records -------------------------------------------------------

TEST(StreamHelper, CaptionRecordIsFlagsColourAndText)
{
    CCaptionInfo caption;
    caption.SetCaption("ab");
    caption.SetCaptionColor(static_cast<OURCOLOR>(3));
    caption.SetBold(true);
    std::vector<BYTE> bytes = Written([&](CQBXStreamHelper& sh) { caption.Save(sh); });
    // Bold is the flag value 1, the colour 3 follows, then the text with count 2, two units and
    // its NUL: 4 + 4 + 4 + 6 = 18 bytes.
    EXPECT_EQ(Hex(bytes), "01 00 00 00 03 00 00 00 02 00 00 00 61 00 62 00 00 00");
    CCaptionInfo back;
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    back.Load(in);
    // The comparison covers the caption as a whole, so a field lost on the way would show as a
    // difference.
    EXPECT_TRUE(back == caption);
}

}  // namespace
