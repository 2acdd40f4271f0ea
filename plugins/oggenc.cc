// SPDX-License-Identifier: MIT
#include "oggenc.h"

#include "record_fields.h"

#include <array>

namespace oggenc {

namespace {

// "Done encoding file \"NAME\"" after each file, "Done encoding." after
// several; the same in French, and in German from vorbis-tools 1.4.3 on
// ("Enkodierung der Datei \u00bbNAME\u00ab abgeschlossen", the only lines of
// its catalogue that start so).
constexpr std::array<std::string_view, 3> CLOSING_LINES = {"Done encoding", "Fin de l'encodage", "Enkodierung"};
// Each file's block starts "Encoding \"a.wav\" to "; a file oggenc cannot
// open it names in its error alone.
constexpr std::string_view FILE_START = "Encoding \"";
constexpr std::string_view OPEN_FAILURE = "ERROR: Cannot open input file \"";

// "BUG: Got zero samples from resampler: your file will be truncated" comes
// before an ordinary closing line, but the file it wrote is cut: an error.
// The French catalogue's "Erreur : " and failed write ("\u00c9" is its
// capital E with an acute accent, in UTF-8) are the errors recorded under
// fr_FR; the German one of 1.4.3 words its errors "FEHLER: " and "Fehler ...".
constexpr MessagePrefixes MESSAGES(std::array<MessagePrefix, 11>{{
    {"WARNING: ", RECORD_WARNING},
    {"Warning: ", RECORD_WARNING},
    {"ERROR: ", RECORD_ERROR},
    {"Error", RECORD_ERROR},
    {"BUG: ", RECORD_ERROR},
    {"Failed ", RECORD_ERROR},
    {"Couldn't ", RECORD_ERROR},
    {"Erreur", RECORD_ERROR},
    {"FEHLER: ", RECORD_ERROR},
    {"Fehler", RECORD_ERROR},
    {"\u00c9criture dans le flux de sortie infructueuse", RECORD_ERROR},
}});

bool is_closing(std::string_view text)
{
    for (const std::string_view closing : CLOSING_LINES) {
        if (text.starts_with(closing))
            return true;
    }
    return false;
}

// "[ 19.0%]" at the start of `text`: its percentage as a fraction.
int read_bracketed_percent(std::string_view text, double* fraction)
{
    if (!text.starts_with('['))
        return -1;
    const size_t used = read_percent(text_part(text, 1), fraction, DECIMAL_POINT_OR_COMMA);
    if (used == 0 || !text_part(text, 1 + used).starts_with(']'))
        return -1;
    return 0;
}

} // namespace

RecordReading parse_record(std::string_view record, const PluginArguments& /*arguments*/)
{
    const std::string_view text = trim_blanks(record);
    if (is_closing(text))
        return {RECORD_CLOSING, 1.0, {}};
    RecordReading reading{RECORD_FIGURE, 0.0, {}};
    if (read_bracketed_percent(text, &reading.fraction) == 0)
        return reading;
    return message_by_prefix(text, MESSAGES);
}

std::string_view read_file(std::string_view record)
{
    const std::string_view text = trim_blanks(record);
    const size_t start = text.starts_with(FILE_START)     ? FILE_START.size()
                         : text.starts_with(OPEN_FAILURE) ? OPEN_FAILURE.size()
                                                          : 0;
    if (start == 0)
        return {};
    const std::string_view rest = text_part(text, start);
    const size_t end = rest.find('"');
    return end == std::string_view::npos ? std::string_view() : text_part(rest, 0, end);
}

} // namespace oggenc
