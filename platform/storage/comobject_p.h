// Internal to platform/storage: the reference count and QueryInterface that
// every object of this folder shares behind its interface.
#pragma once

#include "platform/wintypes/refcounted.h"

namespace storage {

using ::CRefCounted;

}  // namespace storage
