// The printing fuzz targets' corpora replayed through their bodies, and the
// recorded reply of a private cupsd to Get-Printer-Attributes read whole.
#include "fuzz/printenv_body.h"
#include "fuzz/printerattrs_body.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The corpus directory is fixed at build time, and a target's files lie in a folder of the same
// name below it. The bytes come back in a std::string, which may hold zeros, so the tests pass
// size() on and do not look for a terminator.
std::string Corpus(const std::string& target, const std::string& name)
{
    return testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + target + "/" + name);
}

TEST(PrinterAttributes, ARecordedReplyGivesThePrintersDefaults)
{
    // The recording must be longer than 150 bytes, since the last check passes that length over
    // the same buffer.
    const std::string reply = Corpus("printer_attributes", "cupsd_reply.ipp");
    printers::CPrinterDefaults defaults;
    // An assertion that ends the test, because the fields checked below mean nothing after a
    // failed parse.
    ASSERT_TRUE(printers::ParsePrinterAttributes(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size(),
                                                 "TestPrinter", defaults));
    const DEVMODEA& dm = defaults.devMode;
    // These checks come before the second parse, which is handed the same defaults object.
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "TestPrinter");
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(dm.dmPrintQuality, 600);
    EXPECT_EQ(dm.dmYResolution, 600);
    EXPECT_EQ(defaults.maxCopies, 9999);
    // Cut short, it is no reply.
    EXPECT_FALSE(printers::ParsePrinterAttributes(reinterpret_cast<const std::uint8_t*>(reply.data()), 150,
                                                  "TestPrinter", defaults));
}

// The names serve both as folder names and to choose the body in KeepsItsInvariants. A third
// target needs a branch of its own there, or its files go to the printer attributes body.
const char* const kTargets[] = {"print_environment", "printer_attributes"};

class PrintingCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(PrintingCorpus, KeepsItsInvariants)
{
    const std::string bytes = Corpus(GetParam().target, GetParam().name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (GetParam().target == std::string("print_environment"))
        EXPECT_TRUE(printenvfuzz::Run(data, bytes.size()));
    else
        EXPECT_TRUE(printerattrsfuzz::Run(data, bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, PrintingCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets)),
                         testsupport::CorpusFileName());

}  // namespace
