// The bitmap and icon resources that programs and tests register: a list
// that drawing reads when it makes a bitmap or icon of one.
#include "platform/gdi/backend.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_resourcesMutex;
std::vector<const CImageResource*>& Resources()
{
    // Made on first use and never destroyed, so that image resources that are themselves globals
    // can register during start-up and unregister during exit.
    static auto* resources = new std::vector<const CImageResource*>;
    return *resources;
}

}  // namespace

const CImageResource* gdi::FindImageResource(CImageResource::Kind kind, const char* name)
{
    // The name carries a number in place of a pointer, as MAKEINTRESOURCE makes it; a value above
    // 16 bits is no id and finds nothing.
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    if (id > 0xFFFF)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    // Of two resources with the same kind and id, the one registered first wins.
    for (const CImageResource* resource : Resources())
        if (resource->m_kind == kind && resource->m_nId == id)
            return resource;
    return nullptr;
}

CImageResource::CImageResource(Kind kind, UINT id, int width, int height, std::vector<COLORREF> pixels,
                               std::vector<BYTE> mask)
    : m_kind(kind), m_nId(id), m_nWidth(width), m_nHeight(height), m_pixels(std::move(pixels)),
      m_mask(std::move(mask))
{
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    // The list borrows the pointer, so the destructor has to take it out again.
    Resources().push_back(this);
}

CImageResource::~CImageResource()
{
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    auto& all = Resources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}
