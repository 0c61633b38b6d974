/*
 * Checks that one call into util/text.h builds, links and runs.
 */
#include <gtest/gtest.h>
#include "util/text.h"
TEST(Smoke, Builds) { EXPECT_TRUE(quorvex::is_space(' ')); }
