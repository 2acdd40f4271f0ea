// SPDX-License-Identifier: MIT
// One plugin of the registry, named when the target is built, on any output
// its encoder could print, cut into reads of any size. A plugin that reads
// a command line takes it first: the arguments after the program's name,
// parted by newlines, and the NUL that ends them; a bad command line gives
// one valid error report, a good one the checks of every plugin.
#include "plugin_fuzz.h"
#include "registry.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

const RegistryRow* const FUZZED = find_registry_row(VANTREL_FUZZ_PROGRAM);

// The program's name and the arguments in `line`, as a main gets them.
std::vector<std::string> command_words(std::string_view line)
{
    std::vector<std::string> words{std::string(FUZZED->plugin.program)};
    for (size_t at = 0; at < line.size();) {
        const size_t end = std::min(line.find('\n', at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end + 1;
        if (at == line.size())
            words.emplace_back();
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(FUZZED != nullptr, "the registry holds the plugin fuzzed");
    const Plugin& plugin = FUZZED->plugin;
    if (plugin.read_arguments == nullptr) {
        fuzz_plugin(plugin, {}, data, size);
        return 0;
    }
    const uint8_t* end = data + size;
    const uint8_t* line_end = std::find(data, end, '\0');
    std::vector<std::string> words =
        command_words(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(line_end - data)));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    PluginArguments arguments;
    std::array<char, ARGUMENT_ERROR_BYTES> room{};
    std::string_view error;
    if (plugin.read_arguments(plugin, static_cast<int>(words.size()), argv.data(), &arguments, room, &error) != 0) {
        std::array<char, WRITTEN_LINE_BYTES> line{};
        const std::string_view report = format_message(REPORT_ERROR, error, line);
        check(!report.empty(), "a bad command line gives an error report");
        check_line(report);
        return 0;
    }
    const uint8_t* output = line_end == end ? end : line_end + 1;
    fuzz_plugin(plugin, arguments, output, static_cast<size_t>(end - output));
    return 0;
}
