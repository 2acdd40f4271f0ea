#include <gtest/gtest.h>

TEST(musepackPlaceholder, ReplacedByThePluginTests) { GTEST_SKIP() << "not yet written"; }
