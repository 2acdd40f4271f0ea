// SPDX-License-Identifier: MIT
#include "plugin_table.h"

#include "built_in_table.h"
#include "number.h"
#include "text_part.h"

#include <cstring>

namespace {

constexpr std::string_view BLANKS = " \t\r";

// Takes the next word off the front of `text`; empty at the end.
[[nodiscard]] std::string_view next_word(std::string_view* text)
{
    const size_t start = text->find_first_not_of(BLANKS);
    if (start == std::string_view::npos) {
        *text = {};
        return {};
    }
    text->remove_prefix(start);
    const std::string_view word = text_part(*text, 0, text->find_first_of(BLANKS));
    text->remove_prefix(word.size());
    return word;
}

[[nodiscard]] int add_word(vantrel_plugin* plugin, size_t* used, std::string_view word)
{
    // One entry stays free for the null pointer that vantrel_plugin_argv puts after the last word,
    // so a row holds at most VANTREL_PLUGIN_WORDS - 1 words.
    if (plugin->word_count + 1 >= VANTREL_PLUGIN_WORDS || *used + word.size() + 1 > sizeof plugin->text)
        return -1;
    std::memcpy(plugin->text + *used, word.data(), word.size());
    *used += word.size();
    plugin->text[(*used)++] = '\0';
    ++plugin->word_count;
    return 0;
}

} // namespace

int read_plugin_row(std::string_view line, std::string_view encoder, vantrel_plugin* plugin)
{
    const std::string_view name = next_word(&line);
    if (name.empty() || name[0] == '#')
        return 0;
    if (name != encoder)
        return 0;
    const std::string_view interval = next_word(&line);
    // A missing interval is an empty word, which read_number turns down. The negated comparison
    // also turns down nan, and the allowed characters leave out inf, signs and exponents such as
    // 1e3.
    double seconds = 0.0;
    // The number is only what the whole word says: "0.5s" is no interval.
    if (read_number(interval, &seconds) != 0 || !(seconds > 0.0) ||
        interval.find_first_not_of("0123456789.") != std::string_view::npos)
        return -1;
    // Built apart so that a malformed row leaves the caller's plugin as it was; the interval goes
    // in after the split, which clears the whole struct.
    vantrel_plugin row{};
    if (split_plugin_words(line, &row) != 0)
        return -1;
    row.interval = seconds;
    *plugin = row;
    return 1;
}

// Words lie back to back, each with its own '\0': "prog -x" takes 8 bytes and gives word_count 2.
// On failure the words that did fit stay in plugin.
int split_plugin_words(std::string_view text, vantrel_plugin* plugin)
{
    *plugin = vantrel_plugin{};
    size_t used = 0;
    for (std::string_view word = next_word(&text); !word.empty(); word = next_word(&text)) {
        if (add_word(plugin, &used, word) != 0)
            return -1;
    }
    return plugin->word_count > 0 ? 0 : -1;
}

int find_plugin_row(std::string_view table, std::string_view encoder, vantrel_plugin* plugin)
{
    while (!table.empty()) {
        const size_t end = table.find('\n');
        const std::string_view line = text_part(table, 0, end);
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        // A malformed row, -1, is passed over like another encoder's, so a later row can still
        // match; the first well-formed one wins.
        if (read_plugin_row(line, encoder, plugin) == 1)
            return 0;
    }
    return -1;
}

int find_listed_plugin(std::string_view installed, std::string_view encoder, vantrel_plugin* plugin)
{
    // A well-formed installed row hides the built-in one of the same name; a malformed one does
    // not.
    if (find_plugin_row(installed, encoder, plugin) == 0)
        return 0;
    return find_plugin_row(BUILT_IN_TABLE, encoder, plugin);
}
