// The registry store's reader on any bytes: it never crashes, and whatever it
// accepts is written back to a text that reads the same.
#include "platform/registry/store_p.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    registry::KeyMap keys;
    std::string error;
    if (!registry::ParseStore(text, keys, error))
        return 0;
    std::string written = registry::SerializeStore(keys);
    registry::KeyMap again;
    if (!registry::ParseStore(written, again, error) || registry::SerializeStore(again) != written)
        std::abort();
    return 0;
}
