// Calendar options as the host reads them: from a settings file of the
// given text, after their defaults. Main thread of the test.
#pragma once

#include "corestore/managers/CalendarOptions.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline CCalendarOptions ReadCalendarSettings(const std::string& text)
{
    const std::string path = testsupport::MakeTempFolder("calopts") + "/" + CIniFile::GetFileName();
    testsupport::WriteFile(path, text);
    CIniFile ini(path, false);
    EXPECT_TRUE(ini.Load());
    CCalendarOptions options;
    options.SetDefaults();
    options.Serialize(ini);
    return options;
}

}  // namespace testsupport
