// Implementation only: the parse and the file image of a CIniFile without a
// file between them, for the tests and the fuzz target.
#pragma once

#include "profilestore/IniFile.h"

struct CIniFileAccess {
    // As Load does with the bytes of a file.
    static void Parse(CIniFile& ini, const std::string& bytes) { ini.Parse(bytes); }
    // The bytes that Save writes.
    static std::string Format(const CIniFile& ini) { return ini.Format(); }
    static const CIniFile::CSections& GetSections(const CIniFile& ini) { return ini.m_sections; }
};
