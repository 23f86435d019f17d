// The stream layers and their cipher against the outside tools: the keys
// the builder makes from passwords at the lengths that matter, a file the
// program exported with a password deciphered by openssl under those keys,
// and the layer forms the format describes.
#include "components/converter/tests/converter_support.h"

#include "components/converter/elements/ZFile.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using old_qb::CZFileDeflator;
using old_qb::CZFileInflator;

// Writes two lower-case digits a byte, high half first (0x4A gives "4a"), with no separator, so a
// key of eight bytes gives 16 characters and callers add the blanks themselves.
std::string HexOf(const DESKey& key)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : key) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

struct KeyRow {
    std::string name;
    std::string bytes;
};

class DesOpenSSLKeys : public ::testing::TestWithParam<KeyRow> {};

// Both sides start from the same raw bytes. The expected string is three keys in hex joined by
// single blanks, so the order k1, k2, k3 is tested along with the bytes.
TEST_P(DesOpenSSLKeys, MatchTheBuildersKeys)
{
    DESKey k1, k2, k3;
    old_qb::MakeDesKeysFromPassword(GetParam().bytes, k1, k2, k3);
    EXPECT_EQ(HexOf(k1) + " " + HexOf(k2) + " " + HexOf(k3), convtest::BuilderKeys(GetParam().bytes));
}

// The lengths 1, 7, 8, 14, 15 and 21 stand on both sides of the multiples of seven. The last
// literal is split before "B" because a hex escape takes in each hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(Rows, DesOpenSSLKeys,
                         ::testing::Values(KeyRow{"OneCharacter", "Q"}, KeyRow{"Seven", "QUILLBO"},
                                           KeyRow{"Eight", "QUILLBOX"}, KeyRow{"Fourteen", "FOURTEEN BYTES"},
                                           KeyRow{"Fifteen", "FIFTEEN BYTES!!"},
                                           KeyRow{"TwentyOne", "TWENTY-ONE BYTES LONG"},
                                           KeyRow{"ABytesAbove127", std::string("A\x81\xC9\xFF" "B")}),
                         RowName<KeyRow>);

TEST(DesOpenSSLKeys, ShortPasswordsGiveThreeEqualKeysAndTheEvenBytesOfTheCharacters)
{
    DESKey k1, k2, k3;
    old_qb::MakeDesKeysFromPassword(std::string("\x41\x81", 2), k1, k2, k3);
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(k1, k3);
    // 0x41 gives 0x40 and adds 1, 0x81 gives 0x82 and takes 1: the collector
    // (1 * 2 - 1) * 2 * ... ends as 2^6 after the seven characters.
    EXPECT_EQ(k1[0], 0x40);
    EXPECT_EQ(k1[1], 0x82);
    EXPECT_EQ(k1[7], 0x40);
}

// Takes the exported file apart by offsets: 19 bytes of file header, 32 of layer header, 8 of
// check block, then the ciphertext from byte 59 to the end.
TEST(DesOpenSSLExport, AFileExportedWithAPasswordDecryptsWithOpenSSLUnderTheBuildersKeys)
{
    const std::string folder = testsupport::MakeTempFolder("des");
    convtest::CRecordingOptions options;
    CDataFileDocument file(&options);
    ASSERT_EQ(file.Create(folder + "/new.wd3"), S_OK);
    auto* pNote = dynamic_cast<CNoteNode*>(file.GetDocument().CreateNode(NT_NOTE, false));
    pNote->SetCaption("secret note");
    pNote->SetText("for your eyes");
    file.GetFileItem()->AddNode(pNote);
    file.GetFileItem()->SetPassword("Passwört");
    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*file.GetFileItem(), folder + "/out.wd2", false), S_OK);

    // The header (19 bytes), the layer's header (32) and the check block.
    std::string bytes = testsupport::ReadFile(folder + "/out.wd2");
    ASSERT_GT(bytes.size(), 59u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[14]) & 0x30, 0x20);   // encrypted, not compressed
    // The layer's first length field lies 16 bytes into its header, at 19 + 16 = 35. It must be a
    // multiple of 8, as the cipher works on whole blocks, and must account for the rest of the
    // file.
    std::uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 35, 4);
    EXPECT_EQ(stored % 8, 0u);
    EXPECT_EQ(bytes.size(), 59u + stored);
    testsupport::WriteFile(folder + "/cipher.bin", bytes.substr(59));
    std::string keys = convtest::BuilderKeys(old_qb::OldPasswordKeyBytes("Passwört"));
    std::string joined;
    // openssl's -K takes one unbroken run of hex digits, 48 for three keys, so the blanks between
    // them are dropped. With -nopad it returns the layer's own padding instead of checking and
    // stripping it.
    for (char c : keys) {
        if (c != ' ')
            joined.push_back(c);
    }
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/openssl", "enc", "-d", "-des-ede3", "-nopad", "-K", joined, "-in",
                                       folder + "/cipher.bin", "-out", folder + "/archive.bin"},
                                      &output),
              0)
        << output;
    // As a plain file the deciphered archive decodes in the builder's reader.
    std::string plain = bytes.substr(0, 19) + testsupport::ReadFile(folder + "/archive.bin");
    // Clearing both layer bits makes the header announce a bare archive, which matches the body
    // now that the 40 bytes of layer header and check block are gone.
    plain[14] = static_cast<char>(static_cast<unsigned char>(plain[14]) & ~0x30);
    testsupport::WriteFile(folder + "/plain.wd2", plain);
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/plain.wd2"), "note secret note\n| for your eyes\n");
    // And the file itself, with the password.
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/out.wd2", "Passwört"), "note secret note\n| for your eyes\n");
}

// The layer forms, written and read back through memory files.
struct LayerRow {
    std::string name;
    bool compress;
    std::string key;
    // Bytes before compression and padding.
    std::size_t size;
};

class Layers : public ::testing::TestWithParam<LayerRow> {
protected:
    // The row's bytes, written through a layer of the row's form at the
    // file's end.
    std::vector<BYTE> WriteLayer(CMemFile& file)
    {
        const LayerRow& row = GetParam();
        std::vector<BYTE> data(row.size);
        // Neighbouring bytes differ by 7, and by 8 at each multiple of 300 (byte 299 is 45, byte
        // 300 is 53), so the pattern shifts against its 256-byte period and misplaced pieces show
        // up.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<BYTE>(i * 7 + i / 300);
        CZFileDeflator writer(&file, row.compress, row.key);
        EXPECT_TRUE(writer.Begin());
        EXPECT_TRUE(writer.Valid());
        // The empty row skips Write but still goes through Begin and End, so a layer without data
        // has to be well formed too.
        if (!data.empty())
            writer.Write(data.data(), static_cast<UINT>(data.size()));
        EXPECT_TRUE(writer.End());
        EXPECT_FALSE(writer.Valid());
        return data;
    }
};

TEST_P(Layers, WhatIsWrittenReadsBackAndTheFileStandsAfterTheData)
{
    const LayerRow& row = GetParam();
    CMemFile file;
    // HEAD and TAIL enclose the layer, so it starts at offset 4 and is followed by foreign bytes
    // that the reader must leave alone.
    file.Write("HEAD", 4);
    const std::vector<BYTE> data = WriteLayer(file);
    file.Write("TAIL", 4);
    file.Seek(4, CFile::begin);
    CZFileInflator reader(&file, row.compress, row.key);
    ASSERT_TRUE(reader.Begin());
    ASSERT_TRUE(reader.Valid());
    std::vector<BYTE> back(data.size() + 64);
    // Asks for exactly the written size, because an uncompressed encrypted layer also hands out
    // its padding: 131085 bytes are stored as 131088, and a larger request would return three
    // more.
    UINT got = reader.Read(back.data(), static_cast<UINT>(data.size()));
    ASSERT_EQ(got, data.size());
    back.resize(got);
    EXPECT_EQ(back, data);
    // End has to move the file past whatever part of the layer was not read, such as those three
    // padding bytes. Otherwise the next read would not find TAIL.
    reader.End();
    char tail[4];
    ASSERT_EQ(file.Read(tail, 4), 4u);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
}

// A reader's bound on counts (how much is left) reads through the layer:
// never less than what is left, and for data that is not compressed no
// more than its padding beyond it.
TEST_P(Layers, AnArchiveOverTheLayerKnowsABoundOfWhatIsLeft)
{
    const LayerRow& row = GetParam();
    CMemFile file;
    const std::vector<BYTE> data = WriteLayer(file);
    file.SeekToBegin();
    CZFileInflator reader(&file, row.compress, row.key);
    ASSERT_TRUE(reader.Begin());
    CArchive ar(&reader, CArchive::load);
    // The bound is tested before the exit, so it is also checked once nothing is left. 200000
    // bytes make five reads and six checks; the empty row makes one check and no read.
    for (std::size_t done = 0;;) {
        const std::size_t left = data.size() - done;
        const ULONGLONG bound = ar.GetRemaining();
        EXPECT_GE(bound, left) << "after " << done;
        if (!row.compress) {
            EXPECT_LE(bound, left + 8) << "after " << done;
        }
        if (left == 0)
            break;
        const std::size_t step = std::min<std::size_t>(left, 40000);
        std::vector<BYTE> piece(step);
        ASSERT_EQ(ar.Read(piece.data(), static_cast<UINT>(step)), step);
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), data.begin() + static_cast<std::ptrdiff_t>(done)));
        done += step;
    }
    // The archive lets go of the reader before the reader itself is ended.
    ar.Abort();
    reader.End();
}

// 65536 * 2 + 13 is 131085, no multiple of 8, so that row needs padding as well as more than one
// large piece.
INSTANTIATE_TEST_SUITE_P(Rows, Layers,
                         ::testing::Values(LayerRow{"Compressed", true, "", 200000},
                                           LayerRow{"Encrypted", false, "KEY", 1000},
                                           LayerRow{"EncryptedAcrossTheBuffer", false, "KEY", 65536 * 2 + 13},
                                           LayerRow{"CompressedAndEncrypted", true, "A LONGER KEY", 300000},
                                           LayerRow{"CompressedEmpty", true, "", 0}),
                         RowName<LayerRow>);

TEST(Layers, ACompressedEncryptedStreamOfThirteenBytesStoresThirteenAndPadsToSixteen)
{
    CMemFile file;
    // Thirteen bytes of zlib output: an empty input compresses to 8, so a
    // short text is used and the count taken from the header.
    CZFileDeflator writer(&file, true, "K");
    ASSERT_TRUE(writer.Begin());
    writer.Write("abcde", 5);
    writer.End();
    BYTE header[40];
    file.SeekToBegin();
    file.Read(header, sizeof header);
    std::uint32_t stored = 0;
    std::memcpy(&stored, header + 16, 4);
    EXPECT_EQ(stored, 13u);
    // 40 is the layer header with its check block; the 13 stored bytes fill two cipher blocks.
    EXPECT_EQ(file.GetLength(), 40u + 16u);
    file.SeekToBegin();
    CZFileInflator reader(&file, true, "K");
    ASSERT_TRUE(reader.Begin());
    char text[5];
    EXPECT_EQ(reader.Read(text, 5), 5u);
    EXPECT_EQ(std::string(text, 5), "abcde");
    reader.End();
    // The position counts the padding although the length field does not, so End must round 13 up
    // to 16.
    EXPECT_EQ(file.GetPosition(), 40u + 16u);
}

TEST(Layers, AnEncryptedStreamStoresItsPaddingAndDeliversIt)
{
    CMemFile file;
    CZFileDeflator writer(&file, false, "K");
    ASSERT_TRUE(writer.Begin());
    writer.Write("abc", 3);
    writer.End();
    BYTE header[32];
    file.SeekToBegin();
    file.Read(header, sizeof header);
    // Without compression both length fields hold the padded size. The reader cannot tell that
    // three bytes were written, so a request for 16 returns 8, and the true length has to come
    // from the content.
    std::uint32_t stored = 0, second = 0;
    std::memcpy(&stored, header + 16, 4);
    std::memcpy(&second, header + 20, 4);
    EXPECT_EQ(stored, 8u);
    EXPECT_EQ(second, 8u);
    file.SeekToBegin();
    CZFileInflator reader(&file, false, "K");
    ASSERT_TRUE(reader.Begin());
    char text[16];
    EXPECT_EQ(reader.Read(text, sizeof text), 8u);
}

TEST(Layers, AWrongKeyOrADamagedHeaderIsRefusedAndTheFileStaysWhereItWas)
{
    CMemFile file;
    // Two bytes in front make the layer start at 2, so a failed Begin that rewound to 0 or stayed
    // behind the header would be noticed.
    file.Write("xx", 2);
    CZFileDeflator writer(&file, true, "RIGHT");
    ASSERT_TRUE(writer.Begin());
    writer.Write("data", 4);
    writer.End();
    file.Seek(2, CFile::begin);
    CZFileInflator wrong(&file, true, "WRONG");
    EXPECT_FALSE(wrong.Begin());
    EXPECT_EQ(file.GetPosition(), 2u);
    // A first length field of 0 is refused even when the rest is sound.
    file.Seek(2 + 16, CFile::begin);
    file.Write("\0\0\0\0", 4);
    file.Seek(2, CFile::begin);
    // Uses the right key, so the zeroed length is the only reason left for the refusal.
    CZFileInflator zero(&file, true, "RIGHT");
    EXPECT_FALSE(zero.Begin());
    EXPECT_EQ(file.GetPosition(), 2u);
}

TEST(Layers, AReaderOfThePlainFormThatCompressesIsNeverValid)
{
    CMemFile file;
    // The fourth argument picks the plain form, which ReadEncryptedHeader can read on its own.
    CZFileDeflator writer(&file, false, "K", true);
    ASSERT_TRUE(writer.Begin());
    writer.Write("12345678", 8);
    writer.End();
    file.SeekToBegin();
    ULONGLONG length = 0;
    EXPECT_TRUE(old_qb::ReadEncryptedHeader(&file, &length));
    EXPECT_EQ(length, 8u);
    // Reading the header moved the file, so it is rewound before the layer reader starts.
    file.SeekToBegin();
    CZFileInflator reader(&file, true, "K", true);
    // The result of Begin is not looked at; the rule tested is that Valid stays false for this
    // combination.
    reader.Begin();
    EXPECT_FALSE(reader.Valid());
}

}  // namespace
