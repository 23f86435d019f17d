// The label sheets the layout dialog offers, in its order: each sheet's
// margins, pitches, label size (inches, two decimals) and counts. Each row
// in LabelStock.cpp notes where its geometry comes from.
#pragma once

#include <cstddef>

struct CLabelStock {
    const char* name;
    float topBottom;
    float leftRight;
    float vPitch;
    float hPitch;
    float height;
    float width;
    int across;
    int down;
};

const CLabelStock* LabelStockTable(std::size_t& count);
