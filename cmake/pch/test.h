// The common headers and GoogleTest, precompiled once for every test program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common.h"
