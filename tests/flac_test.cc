#include <gtest/gtest.h>

TEST(flacPlaceholder, ReplacedByThePluginTests) { GTEST_SKIP() << "not yet written"; }
