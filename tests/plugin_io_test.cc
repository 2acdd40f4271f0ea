#include <gtest/gtest.h>

TEST(PluginIoPlaceholder, ReplacedSoon) { GTEST_SKIP() << "not yet written"; }
