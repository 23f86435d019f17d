// The timed loop of the old-file import benchmarks: each round converts the
// old file into a new data file in the folder and saves it; the new file is
// removed outside the timing.
#pragma once

#include "components/converter/LegacyImport.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

inline void ImportOldFile(benchmark::State& state, const std::string& folder, const std::string& oldFile,
                          int nChildren)
{
    int round = 0;
    for (auto _ : state) {
        const std::string target = folder + "/imported" + std::to_string(round++) + ".wd3";
        CDataFileDocument doc;
        if (FAILED(doc.Create(target))) {
            state.SkipWithError("create failed");
            break;
        }
        doc.GetFileItem()->SetFilePathWD2(oldFile);
        CLegacyImport converter;
        if (converter.Load(doc.GetDocument(), nullptr) != S_OK || FAILED(doc.Save()) ||
            doc.GetFileItem()->GetChildrenCount(0) != nChildren)
            state.SkipWithError("import failed");
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
    }
}
