// SPDX-License-Identifier: MIT
#include "follow.h"

#include <algorithm>

namespace {

constexpr double RUN_COMPLETE = 1.0;

// Written as a positive test so that not-a-number fails it.
constexpr bool is_fraction(double value)
{
    return value >= 0.0 && value <= RUN_COMPLETE;
}

// Records `fraction` as reported; returns -1 when it was so already.
int note_report(FollowState* state, double fraction)
{
    state->figure_waiting = false;
    if (state->reported && state->last_reported == fraction)
        return -1;
    state->reported = true;
    state->last_reported = fraction;
    return 0;
}

// The command's count where it holds the file being encoded; 0 otherwise.
int64_t known_count(const FollowState& state)
{
    return state.inputs >= state.place ? state.inputs : 0;
}

// The fraction of the whole command at `fraction` of the current file.
double command_fraction(const FollowState& state, double fraction)
{
    const int64_t count = known_count(state);
    if (state.place == 0 || count == 0)
        return fraction;
    return (static_cast<double>(state.place - 1) + fraction) / static_cast<double>(count);
}

[[nodiscard]] FollowAction report_at_once(FollowState* state, double value, double* fraction)
{
    if (note_report(state, value) != 0)
        return FOLLOW_NOTHING;
    *fraction = value;
    return FOLLOW_PROGRESS;
}

// The closing line of a file: the command is complete when the count says
// this is its last file, or when the encoder names no file at all.
[[nodiscard]] FollowAction close_file(FollowState* state, double* fraction)
{
    if (state->place > 0 && !state->file_open)
        return FOLLOW_NOTHING; // a second closing line of the same file
    state->file_open = false;
    if (state->failed)
        return FOLLOW_NOTHING; // closed over a cut file
    const int64_t count = known_count(*state);
    if (state->place == 0 || state->place == count) {
        state->closed = true;
        return report_at_once(state, RUN_COMPLETE, fraction);
    }
    if (count == 0) {
        // Another file may follow: 1.0 waits for the input's end, and the
        // file's figures before it are over.
        state->figure_waiting = false;
        return FOLLOW_NOTHING;
    }
    return report_at_once(state, static_cast<double>(state->place) / static_cast<double>(count), fraction);
}

} // namespace

FollowState follow_state_for(int64_t inputs)
{
    FollowState state;
    state.inputs = std::max<int64_t>(inputs, 0);
    return state;
}

bool starts_file(const FollowState& state, std::string_view file)
{
    const std::string_view current(state.file_name.data(), state.file_name_size);
    return !file.empty() && !state.closed && !(state.file_open && file.substr(0, state.file_name.size()) == current);
}

int follow_file(FollowState* state, std::string_view file, int64_t* count, std::string_view* name)
{
    if (!starts_file(*state, file))
        return -1;
    const std::string_view kept = file.substr(0, state->file_name.size());
    // An error before the first file was named is that file's own (its
    // records may have gone unread); one of the file before is not.
    if (state->place > 0)
        state->failed = false;
    ++state->place;
    state->file_open = true;
    state->figure_waiting = false; // a figure of the file before is no longer news
    state->file_name_size = kept.size();
    std::copy(kept.begin(), kept.end(), state->file_name.begin());
    *count = known_count(*state);
    *name = std::string_view(state->file_name.data(), state->file_name_size);
    return 0;
}

FollowAction follow_record(FollowState* state, const RecordReading& reading, double* fraction)
{
    switch (reading.kind) {
    case RECORD_FIGURE:
        // Between a file's closing line and the next file's start no figure counts.
        if (!state->closed && !state->failed && (state->place == 0 || state->file_open) &&
            is_progress_figure(reading)) {
            state->newest = command_fraction(*state, reading.fraction);
            state->figure_waiting = true;
        }
        return FOLLOW_NOTHING;
    case RECORD_CLOSING:
        return state->closed ? FOLLOW_NOTHING : close_file(state, fraction);
    case RECORD_ERROR:
        if (reading.message.empty())
            return FOLLOW_NOTHING;
        state->failed = true;
        return FOLLOW_MESSAGE;
    case RECORD_WARNING:
        return reading.message.empty() ? FOLLOW_NOTHING : FOLLOW_MESSAGE;
    case RECORD_NOTHING:
    case RECORD_TOTAL: // the reporter keeps the total; it is no report
        break;
    }
    return FOLLOW_NOTHING;
}

bool is_progress_figure(const RecordReading& reading)
{
    return reading.kind == RECORD_FIGURE && is_fraction(reading.fraction);
}

void follow_growing_record(FollowState* state, const RecordReading& reading)
{
    double unused = 0.0;
    if (reading.kind == RECORD_FIGURE)
        (void)follow_record(state, reading, &unused);
}

int take_input_end(FollowState* state, double* fraction)
{
    if (state->closed || state->failed || state->place == 0 || state->file_open)
        return -1;
    state->closed = true;
    return report_at_once(state, RUN_COMPLETE, fraction) == FOLLOW_PROGRESS ? 0 : -1;
}

int take_due_figure(FollowState* state, double* fraction)
{
    if (!state->figure_waiting || note_report(state, state->newest) != 0)
        return -1;
    *fraction = state->last_reported;
    return 0;
}
