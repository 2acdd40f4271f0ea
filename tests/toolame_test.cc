#include <gtest/gtest.h>

TEST(toolamePlaceholder, ReplacedByThePluginTests) { GTEST_SKIP() << "not yet written"; }
