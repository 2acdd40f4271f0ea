// SPDX-License-Identifier: MIT
// The plugin programs: one program that holds every plugin of the registry
// and runs the one whose program name it was called by, the last part of
// argv[0] (Vantrel_plugin-flac and the others are links to it).
#include "registry.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int USAGE_STATUS = 2;

[[nodiscard]] std::string_view called_name(int argc, char** argv)
{
    std::string_view name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name;
}

// Called by no plugin's name: says which names there are.
[[nodiscard]] int report_unknown_name(std::string_view name)
{
    std::fprintf(stderr, "%.*s: no plugin of that name; call this program as one of:", static_cast<int>(name.size()),
                 name.data());
    for (const RegistryRow& row : registry_rows())
        std::fprintf(stderr, " %.*s", static_cast<int>(row.plugin.program.size()), row.plugin.program.data());
    std::fputc('\n', stderr);
    return USAGE_STATUS;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view name = called_name(argc, argv);
    const RegistryRow* row = find_registry_row(name);
    if (row == nullptr)
        return report_unknown_name(name);
    return plugin_main(row->plugin, argc, argv);
}
