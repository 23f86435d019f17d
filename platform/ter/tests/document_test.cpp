#include "platform/ter/terdocument.h"
#include <gtest/gtest.h>
