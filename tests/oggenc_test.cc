// SPDX-License-Identifier: MIT
// oggenc's records as oggenc 1.4.2 prints them (tests/fixtures/recordings/oggenc-*).
#include "encoder_readings.h"
#include "oggenc.h"

namespace {

// Checks how oggenc::parse_record reads single records of oggenc and oggdec output, and which
// report lines come out when raw output arrives in chunks. Each row of the first table pairs a
// record with the kind, fraction and message expected of it, and goes through two parameterized
// tests. The second table keeps the carriage returns and the read boundaries, so it also covers
// how records are cut and which of several figures is reported. Both tables are plain data: a
// further form of output needs a row, not a new test.
const RecordCase OGGENC_RECORDS[] = {
    {"percentage", "\t[ 19.0%] [ 0m00s remaining] | ", RECORD_FIGURE, 0.19, ""},
    {"first percentage", "\t[  3.2%] [ 0m00s remaining] | ", RECORD_FIGURE, 0.032, ""},
    {"minutes remaining", "\t[ 56.2%] [12m07s remaining] \\ ", RECORD_FIGURE, 0.562, ""},
    {"100 percent", "\t[100.0%] [ 0m00s remaining] - ", RECORD_FIGURE, 1.0, ""},
    {"above 100 percent", "\t[100.1%] [ 0m00s remaining] - ", RECORD_NOTHING, 0.0, ""},
    {"length unknown", "\tEncoding [ 0m00s so far] / ", RECORD_NOTHING, 0.0, ""},
    {"bracket without a percentage", "\t[ 0m00s remaining] | ", RECORD_NOTHING, 0.0, ""},
    {"percentage without its bracket", "\t[ 19.0% [ 0m00s remaining] | ", RECORD_NOTHING, 0.0, ""},
    {"closing line", "Done encoding file \"o.ogg\"", RECORD_CLOSING, 1.0, ""},
    {"closing line after several files", "Done encoding.", RECORD_CLOSING, 1.0, ""},
    {"summary", "\tFile length:  0m 30.0s", RECORD_NOTHING, 0.0, ""},
    {"banner", "Opening with wav module: WAV file reader", RECORD_NOTHING, 0.0, ""},
    {"quality", "at quality 3.00", RECORD_NOTHING, 0.0, ""},
    {"missing file", "ERROR: Cannot open input file \"missing.wav\": No such file or directory", RECORD_ERROR, 0.0,
     "ERROR: Cannot open input file \"missing.wav\": No such file or directory"},
    {"text file named .wav", "ERROR: Input file \"notawave.wav\" is not a supported format", RECORD_ERROR, 0.0,
     "ERROR: Input file \"notawave.wav\" is not a supported format"},
    {"resample rate warning", "WARNING: Resample rate specified as 1 Hz. Did you mean 1000 Hz?", RECORD_WARNING, 0.0,
     "WARNING: Resample rate specified as 1 Hz. Did you mean 1000 Hz?"},
    {"output cut by the resampler",
     "BUG: Got zero samples from resampler: your file will be truncated. Please report this.", RECORD_ERROR, 0.0,
     "BUG: Got zero samples from resampler: your file will be truncated. Please report this."},
    {"header warning", "Warning: INVALID format chunk in wav header.", RECORD_WARNING, 0.0,
     "Warning: INVALID format chunk in wav header."},
    {"write failure", "Failed writing data to output stream", RECORD_ERROR, 0.0, "Failed writing data to output stream"},
    {"a decimal comma, under de_DE", "\t[  4,8%] [ 0m00s remaining] | ", RECORD_FIGURE, 0.048, ""},
    {"100 with a comma", "\t[100,0%] [ 0m00s remaining] - ", RECORD_FIGURE, 1.0, ""},
    {"two decimal marks", "\t[ 4,8.1%] [ 0m00s remaining] - ", RECORD_NOTHING, 0.0, ""},
    {"the closing line in French", "Fin de l'encodage du fichier \u00ab o.ogg \u00bb", RECORD_CLOSING, 1.0, ""},
    {"the summary in French", "\tLongueur de fichier :  0m 21,0s", RECORD_NOTHING, 0.0, ""},
    {"a missing file in French",
     "Erreur : impossible d'ouvrir le fichier d'entr\u00e9e \u00ab missing.wav \u00bb : Aucun fichier ou dossier de ce "
     "type",
     RECORD_ERROR, 0.0,
     "Erreur : impossible d'ouvrir le fichier d'entr\u00e9e \u00ab missing.wav \u00bb : Aucun fichier ou dossier de ce "
     "type"},
    {"a failed write in French", "\u00c9criture dans le flux de sortie infructueuse", RECORD_ERROR, 0.0,
     "\u00c9criture dans le flux de sortie infructueuse"},
    // vorbis-tools 1.4.3's German catalogue (Debian 13).
    {"the closing line in German", "Enkodierung der Datei \u00bbo.ogg\u00ab abgeschlossen", RECORD_CLOSING, 1.0, ""},
    {"the last closing line in German", "Enkodierung abgeschlossen.", RECORD_CLOSING, 1.0, ""},
    {"a missing file in German",
     "FEHLER: Eingabedatei \u00bbmissing.wav\u00ab kann nicht ge\u00f6ffnet werden: Datei oder Verzeichnis nicht gefunden",
     RECORD_ERROR, 0.0,
     "FEHLER: Eingabedatei \u00bbmissing.wav\u00ab kann nicht ge\u00f6ffnet werden: Datei oder Verzeichnis nicht gefunden"},
    {"a failed write in German", "Fehler beim Schreiben der Daten in den Ausgabestrom", RECORD_ERROR, 0.0,
     "Fehler beim Schreiben der Daten in den Ausgabestrom"},
    {"oggdec's figure", "\t[ 99.5%]", RECORD_FIGURE, 0.995, ""},
    {"oggdec's figure with a comma", "\t[  4,0%]", RECORD_FIGURE, 0.04, ""},
    {"oggdec's banner", "Decoding \"x.ogg\" to \"x.wav\"", RECORD_NOTHING, 0.0, ""},
    {"oggdec's missing file", "ERROR: Failed to open input file: No such file or directory", RECORD_ERROR, 0.0,
     "ERROR: Failed to open input file: No such file or directory"},
    {"empty record", "", RECORD_NOTHING, 0.0, ""},
};

// The fixture adds no members, since a row holds both the record and all that is expected of it.
class OggencRecord : public testing::TestWithParam<RecordCase> {};

// A percentage must stand in its own closed bracket and be at most 100: "[ 19.0%]" gives 0.19,
// while "[100.1%]" and "[ 19.0% [ 0m00s" give nothing. One decimal mark is taken, a point or a
// comma, so "4,8" gives 0.048 and "4,8.1" gives nothing.
TEST_P(OggencRecord, ReadsAsOggencPrintsIt)
{
    // Errors and warnings expect the whole record back as their message; the other kinds expect an
    // empty one.
    expect_reading(oggenc::parse_record, GetParam());
}

// Runs the same rows through a second check, so a new row has to hold for both. Messages here keep
// their quotes as printed; the escaped form belongs to the report lines in OGGENC_CHUNKS.
TEST_P(OggencRecord, IsReportedOnceComplete)
{
    expect_reported_once_complete(oggenc::parse_record, GetParam());
}

// Without a name generator the tests are numbered by row, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Oggenc, OggencRecord, testing::ValuesIn(OGGENC_RECORDS));

// Each row gives the reads in order, then the text expected from them all. Only the newest figure
// of a read goes out: 3.2, 6.3 and 9.4 % together give just 0.094. A record may span reads: "[ 12"
// and ".5%]" join to 12.5 % and give 0.125. On the full disk, 35.6 % goes out before the error,
// and the closing line after the error adds no 1.0.
const ChunkCase OGGENC_CHUNKS[] = {
    {"several percentages in one read give the newest",
     {"\r\t[  3.2%] [ 0m00s remaining] | \r\t[  6.3%] [ 0m00s remaining] / \r\t[  9.4%] [ 0m00s remaining] - \r"},
     "[P 0.094000]\n"},
    {"a percentage cut by a read", {"\r\t[ 12", ".5%] [ 0m00s remaining] \\ \r"}, "[P 0.125000]\n"},
    {"the closing line after the last percentage",
     {"\r\t[ 96.8%] [ 0m00s remaining] | \r\n\r\nDone encoding file \"o.ogg\"\r\n\r\n\tFile length:  0m 30.0s\r\n"},
     "[P 1.000000]\n"},
    {"length unknown, then the closing line", {"\r\tEncoding [ 0m00s so far] | \r\tEncoding [ 0m01s so far] / ", "\r\nDone encoding file \"o.ogg\"\r\n"},
     "[P 1.000000]\n"},
    {"a full disk: the error, and no 1.0 for the closing line over the cut file",
     {"\r\t[ 34.1%] [ 0m00s remaining] / \r\t[ 35.6%] [ 0m00s remaining] - \r\n",
      "Failed writing data to output stream\r\n\r\n\r\n\r\nDone encoding file \"/tmp/full/o.ogg\"\r\n"},
     "[P 0.356000]\n[E \"Failed writing data to output stream\"]\n"},
    {"figures with a decimal comma", {"\r\t[  3,2%] [ 0m00s remaining] | \r\t[  6,3%] [ 0m00s remaining] / \r"},
     "[P 0.063000]\n"},
    {"an error with quotes", {"ERROR: Cannot open input file \"missing.wav\": No such file or directory\r\n"},
     "[E \"ERROR: Cannot open input file \\\"missing.wav\\\": No such file or directory\"]\n"},
};

// A second fixture is needed because TestWithParam takes one parameter type, and these rows are
// ChunkCase, not RecordCase.
class OggencChunks : public testing::TestWithParam<ChunkCase> {};

// Fractions are expected with six decimals, and quotes inside an error with a backslash before
// them, as the last row shows.
TEST_P(OggencChunks, GiveTheirReportLines)
{
    // When the closing line shares a read with 96.8 %, that figure is dropped and 1.000000 is the
    // only line expected.
    expect_lines(oggenc::parse_record, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Oggenc, OggencChunks, testing::ValuesIn(OGGENC_CHUNKS));

} // namespace
