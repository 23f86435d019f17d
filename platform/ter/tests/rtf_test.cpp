#include "platform/ter/terrtf.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <iostream>
TEST(Scratch, LibreOffice)
{
    std::ifstream f("/tmp/lo1/out/d.rtf");
    std::stringstream ss; ss << f.rdbuf();
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(ss.str(), doc));
    ter::SPlainTextOptions o; o.bLabels = true; o.sParaEnd = "\n";
    std::cout << doc.GetPlainText(o) << "\n----\n";
    std::string out = ter::WriteRtf(doc);
    std::ofstream("/tmp/lo1/ours.rtf") << out;
    ter::CDocument doc2;
    ASSERT_TRUE(ter::ReadRtf(out, doc2));
    EXPECT_EQ(doc2.GetPlainText(o), doc.GetPlainText(o));
    EXPECT_EQ(ter::WriteRtf(doc2), out);
}
