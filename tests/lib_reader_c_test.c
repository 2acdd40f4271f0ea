/* SPDX-License-Identifier: MIT */
/*
 * The report reader as a C host uses it: the tester's table of lines, read
 * through the library, in the C locale or in the one named on the command
 * line, with the same results. Exits 77 (skipped) when that locale is not
 * installed.
 */
#include <vantrel.h>

#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Runs the report reader over a table of lines and compares everything it hands back: the kind as
   return value and in the report, the rejection, the progress figure, the message and its length.
   One separate check covers small buffers and short line lengths. Both checks return 0 or 1, so
   main can add them up as a count of failures. The locale has to be set before the first line is
   read, since the same table must hold whatever decimal sign that locale uses. */
#define SKIPPED 77

/* One line and all that the reader must give for it. A rejected line still has its progress and
   message compared. */
struct report_case {
    const char *line;
    /* Expected twice over, as the return value and as report.kind. */
    int kind;
    int rejection;
    /* -1.0 stands in the rows that yield no figure. A figure out of range is still expected as
       read, 1.000001 for example. */
    double progress; /* NAN where it must be nan */
    /* The text after unescaping; "" where the line yields none. Its strlen is also the expected
       message_length. */
    const char *message;
};

/* The lines are C literals, so their escapes are doubled: the reader sees [E "a\]b\\c"] and must
   give a]b\c, while a bare ] ends the message, as in "cut". "[P 0,5]" must give 0.0 in every
   locale, the number ending at the comma; a reader that followed a decimal-comma locale would give
   0.5 there and 0 for "[P 0.5]". */
static const struct report_case CASES[] = {
    {"[P 0.5]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, ""},
    {"[P0.5]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, ""},
    {"[P 0.420000]\r\n", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.42, ""},
    {"[P 0]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.0, ""},
    {"[P 1]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 1.0, ""},
    {"[P 0.00]\n", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.0, ""},
    {"[P 0,5]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.0, ""},
    {"noise [P 0.5] trailing \"text\"]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, ""},
    {"[P 0.5 \"half way\"]", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, "half way"},
    {"[P 0.5] \"after the bracket\"", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, ""},
    {"[P 0.5", VANTREL_PROGRESS, VANTREL_ACCEPTED, 0.5, ""},
    {"[P 1.000001]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, 1.000001, ""},
    {"[P -0.1]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, -0.1, ""},
    {"[P]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, -1.0, ""},
    {"[P abc]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, -1.0, ""},
    {"[P 0x]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, -1.0, ""},
    {"[P inf]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, INFINITY, ""},
    {"[P nan]", VANTREL_REJECTED, VANTREL_PROGRESS_OUT_OF_RANGE, NAN, ""},
    {"[W \"low disk\"]\r\n", VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, "low disk"},
    {"[W 0.3 \"number passed over\"]", VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, "number passed over"},
    {"[W \"never closed\r\n", VANTREL_WARNING, VANTREL_ACCEPTED, -1.0, "never closed\r\n"},
    {"[W]", VANTREL_REJECTED, VANTREL_WARNING_WITHOUT_MESSAGE, -1.0, ""},
    {"[W \"\"]", VANTREL_REJECTED, VANTREL_WARNING_WITHOUT_MESSAGE, -1.0, ""},
    {"[E \"cannot open\"]", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "cannot open"},
    {"[E \"\r\n", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "\r\n"},
    {"[E]\r\n", VANTREL_REJECTED, VANTREL_ERROR_WITHOUT_MESSAGE, -1.0, ""},
    {"[E \"say \\\"hi\\\"\"]", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "say \"hi\""},
    {"[E \"a\\]b\\\\c\"]", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "a]b\\c"},
    {"[E \"cut]here\"]", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "cut"},
    {"[E \"ends in a backslash\\", VANTREL_ERROR, VANTREL_ACCEPTED, -1.0, "ends in a backslash"},
    {"[F 2 3 \"b.wav\"]\r\n", VANTREL_FILE, VANTREL_ACCEPTED, -1.0, "b.wav"},
    {"[F 1 0 \"-\"]", VANTREL_FILE, VANTREL_ACCEPTED, -1.0, "-"},
    {"[F\t3 3\t\"c.wav\"", VANTREL_FILE, VANTREL_ACCEPTED, -1.0, "c.wav"},
    {"[F 0 3 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F 4 3 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F 2 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F 2.5 3 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F -1 3 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F 1234567890 0 \"a.wav\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_PLACE, -1.0, "a.wav"},
    {"[F 2 3]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_NAME, -1.0, ""},
    {"[F 2 3 \"\"]", VANTREL_REJECTED, VANTREL_FILE_WITHOUT_NAME, -1.0, ""},
    {"[p 0.5]", VANTREL_REJECTED, VANTREL_UNKNOWN_KIND, -1.0, ""},
    {"[X \"other kind\"]", VANTREL_REJECTED, VANTREL_UNKNOWN_KIND, -1.0, "other kind"},
    {"[ P 0.5]", VANTREL_REJECTED, VANTREL_UNKNOWN_KIND, -1.0, ""},
    {"[[P 0.5]", VANTREL_REJECTED, VANTREL_UNKNOWN_KIND, -1.0, ""},
    {"[", VANTREL_REJECTED, VANTREL_UNKNOWN_KIND, -1.0, ""},
    {"P 0.5]\n", VANTREL_REJECTED, VANTREL_NO_OPENING_BRACKET, -1.0, ""},
    {"", VANTREL_REJECTED, VANTREL_NO_OPENING_BRACKET, -1.0, ""},
};

static int same_progress(double got, double wanted)
{
    /* NaN compares unequal even to itself, so the "[P nan]" row needs isnan. */
    if (isnan(wanted))
        return isnan(got);
    /* Exact on purpose: the figure read must be the same double as the compiler's literal, and
       infinity equals itself. */
    return got == wanted;
}

/* Reads one case and says what differs; returns 1 when something does. */
static int check(const struct report_case *c)
{
    struct vantrel_report report;
    char message[1024];
    /* Filled with no terminator, so a message the reader left unwritten or unterminated differs
       from the expected text, even from "". */
    memset(message, 'x', sizeof message);
    const int kind = vantrel_read_report(c->line, strlen(c->line), &report, message, sizeof message);
    const int wrong = kind != c->kind || report.kind != c->kind || report.rejection != c->rejection ||
                      !same_progress(report.progress, c->progress) || strcmp(message, c->message) != 0 ||
                      report.message_length != strlen(c->message);
    if (wrong)
        fprintf(stderr, "FAIL %s: kind %d rejection %d progress %f message \"%s\"\n", c->line, kind,
                report.rejection, report.progress, message);
    return wrong;
}

/* A message longer than the buffer is cut and terminated; the buffer's end
 * stays untouched, and the warning still counts as one. */
static int check_bounds(void)
{
    /* The message has 21 characters, which message_length must report even when fewer are stored. */
    static const char LINE[] = "[W \"a much longer message\"]";
    char storage[10];
    struct vantrel_report report;
    memset(storage, 'G', sizeof storage);
    /* With room for 8, seven characters and the terminator fit: "a much ". storage[8] is the first
       byte past that room and must keep its 'G'. */
    int wrong = vantrel_read_report(LINE, strlen(LINE), &report, storage, 8) != VANTREL_WARNING ||
                strcmp(storage, "a much ") != 0 || storage[8] != 'G' || report.message_length != 21;
    /* With no buffer at all the line must still count as a warning that has a message. */
    wrong |= vantrel_read_report(LINE, strlen(LINE), &report, NULL, 0) != VANTREL_WARNING;
    /* The length is the line's end: what follows is not read. */
    wrong |= vantrel_read_report("[P 0.75]", 6, &report, storage, sizeof storage) != VANTREL_PROGRESS ||
             report.progress != 0.7;
    /* Two bytes leave "[P", which has no figure and is rejected; the six above leave "[P 0.7". */
    wrong |= vantrel_read_report("[P 0.75]", 2, &report, storage, sizeof storage) != VANTREL_REJECTED;
    if (wrong)
        fprintf(stderr, "FAIL bounds\n");
    return wrong;
}

int main(int argc, char **argv)
{
    /* Without an argument the program stays in the C locale, which every C program starts in. */
    if (argc > 1 && setlocale(LC_ALL, argv[1]) == NULL) {
        printf("locale %s is not installed\n", argv[1]);
        return SKIPPED;
    }
    int failures = check_bounds();
    for (size_t i = 0; i < sizeof CASES / sizeof CASES[0]; ++i)
        failures += check(&CASES[i]);
    /* The 1 added is check_bounds, counted as a single case. */
    printf("%d of %zu cases failed\n", failures, sizeof CASES / sizeof CASES[0] + 1);
    /* The count itself is not the exit status: 77 failures would otherwise pass for a skip. */
    return failures == 0 ? 0 : 1;
}
