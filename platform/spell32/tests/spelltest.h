// The fixture of the tests that use the spelling library: a folder of
// their own, and nothing left selected afterwards, since the library's
// selected dictionary is process-wide.
#pragma once

#include "platform/spell32/spell32.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

class SpellTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(SpellGetMainDictionary().empty()) << "hunspell-en-us is missing"; }
    void TearDown() override { SpellSelectUserDictionary(nullptr, nullptr); }

    std::string m_folder = testsupport::MakeTempFolder("spell");
};
