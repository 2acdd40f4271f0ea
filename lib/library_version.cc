// SPDX-License-Identifier: MIT
// The version the library was built as, for a host that loads it later.
#include <vantrel.h>

extern "C" int vantrel_version(void)
{
    return VANTREL_VERSION_NUMBER;
}
