// The drawing engine comes into a process with the first call that draws,
// not before: a program that only reads data files never loads Qt.
#include "platform/gdi/gdi.h"

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::IsLoaded;

// The steps run in a process of their own (the parent may have drawn).
TEST(EngineInAFreshProcess, ComesWithTheFirstCallThatDraws)
{
    if (!std::getenv("QBX_ENGINE_CHILD"))
        GTEST_SKIP() << "runs as the child of Engine.LoadsWithTheFirstCallThatDraws";
    ASSERT_FALSE(IsLoaded("libplatform_gdiqt.so"));

    // Asking what needs no drawing loads nothing.
    EXPECT_EQ(MulDiv(10, 3, 4), 8);
    EXPECT_STREQ(gdi::GetSystemFontRecord().lfFaceName, "DejaVu Sans");
    gdi::CFixedTextMeasurer fixed;
    gdi::SetTextMeasurer(&fixed);
    EXPECT_EQ(&gdi::GetTextMeasurer(), &fixed);
    gdi::SetTextMeasurer(nullptr);
    {
        CImageResource resource(CImageResource::Kind::Bitmap, 4321, 1, 1, {RGB(1, 2, 3)});
        EXPECT_FALSE(IsLoaded("libplatform_gdiqt.so"));
        EXPECT_FALSE(IsLoaded("libQt6Gui"));

        // The first DC brings the engine, and it sees what was registered
        // before it came.
        HDC screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(IsLoaded("libplatform_gdiqt.so"));
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(4321));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    // The fonts measure now, not the stand-in of a process without them.
    EXPECT_EQ(dynamic_cast<gdi::CFixedTextMeasurer*>(&gdi::GetTextMeasurer()), nullptr);

    // Qt's printing library comes only with the first printer DC.
    EXPECT_FALSE(IsLoaded("libplatform_gdiprint.so"));
    EXPECT_FALSE(IsLoaded("libQt6PrintSupport"));
    HDC printer = CreateDCA("Quillbox", "PDF", "", nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(IsLoaded("libplatform_gdiprint.so"));
    EXPECT_TRUE(IsLoaded("libQt6PrintSupport"));
    EXPECT_TRUE(DeleteDC(printer));
}

TEST(Engine, LoadsWithTheFirstCallThatDraws)
{
    std::string output;
    const int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_ENGINE_CHILD=1", testsupport::SelfPath(),
                                            "--gtest_filter=EngineInAFreshProcess.*"},
                                           &output);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
