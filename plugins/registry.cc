// SPDX-License-Identifier: MIT
#include "registry.h"

// Made by the build from the registry files: an #include of each parser's
// header and REGISTRY_ROWS, the rows in order.
#include "registry_rows.inc"

std::span<const RegistryRow> registry_rows()
{
    return REGISTRY_ROWS;
}

const RegistryRow* find_registry_row(std::string_view program)
{
    for (const RegistryRow& row : REGISTRY_ROWS) {
        if (row.plugin.program == program)
            return &row;
    }
    return nullptr;
}
