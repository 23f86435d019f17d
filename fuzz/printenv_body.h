// The body of the printer environment's fuzz target, shared with the test
// that replays the corpus: the bytes are the keys of a settings file's
// section, read into an environment by ReadWriteINI. Returns false when an
// invariant breaks: a count below 1, a layout type outside 0 to 2, a length
// that is not finite, or an environment that, written and read back, is
// not what was read.
#pragma once

#include "components/pagesetter/PrntEnv.h"

#include "profilestore/IniFile.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace printenvfuzz {

inline std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/";
}

inline std::string Stored(const CPrinterEnvironment& env)
{
    std::string print, label;
    env.PrintInfoToString(print);
    if (env.m_nLayoutType != 0)
        env.LabelInfoToString(label);
    return env.m_EnvironmentName + "|" + print + "|" + label + "|" + env.m_DriverName + "|" + env.m_DeviceName + "|" +
           env.m_PortName + "|" + env.m_DevModeText;
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "printenv-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "\r\n[E]\r\n";
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CPrinterEnvironment defaults;
    CPrinterEnvironment env;
    {
        CIniFile ini(path, false);
        ini.Load(path);
        ini.SetSection("E");
        env.ReadWriteINI(0, ini, defaults);
    }
    bool ok = env.m_nNumberAcross >= 1 && env.m_nNumberDown >= 1 && env.m_nLayoutType <= 2;
    for (float length : {env.m_fBottomMargin, env.m_fLeftMargin, env.m_fRightMargin, env.m_fTopMargin, env.m_fGutter,
                         env.m_fVPitch, env.m_fHPitch, env.m_fLabelHeight, env.m_fLabelWidth, env.m_fItemSpacing,
                         env.m_fMinItemHeight})
        ok = ok && std::isfinite(length);
    {
        CIniFile ini(path, true);
        ini.SetSection("E");
        env.ReadWriteINI(0, ini, defaults);
        ini.Save(path);
    }
    CPrinterEnvironment back;
    {
        CIniFile ini(path, false);
        ini.Load(path);
        ini.SetSection("E");
        back.ReadWriteINI(0, ini, defaults);
    }
    ::unlink(path.c_str());
    ::unlink((path + ".bak").c_str());
    return ok && Stored(back) == Stored(env);
}

}  // namespace printenvfuzz
