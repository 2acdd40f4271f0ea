// SPDX-License-Identifier: MIT
#include "follow.h"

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

} // namespace

FollowAction follow_record(FollowState* state, const RecordReading& reading, double* fraction)
{
    switch (reading.kind) {
    case RECORD_FIGURE:
        if (!state->closed && is_fraction(reading.fraction)) {
            state->newest = reading.fraction;
            state->figure_waiting = true;
        }
        return FOLLOW_NOTHING;
    case RECORD_CLOSING:
        if (state->closed)
            return FOLLOW_NOTHING;
        state->closed = true;
        if (note_report(state, RUN_COMPLETE) != 0)
            return FOLLOW_NOTHING;
        *fraction = RUN_COMPLETE;
        return FOLLOW_PROGRESS;
    case RECORD_WARNING:
    case RECORD_ERROR:
        return reading.message.empty() ? FOLLOW_NOTHING : FOLLOW_MESSAGE;
    case RECORD_NOTHING:
    case RECORD_TOTAL: // the reporter keeps the total; it is no report
        break;
    }
    return FOLLOW_NOTHING;
}

void follow_growing_record(FollowState* state, const RecordReading& reading)
{
    double unused = 0.0;
    if (reading.kind == RECORD_FIGURE)
        (void)follow_record(state, reading, &unused);
}

int take_due_figure(FollowState* state, double* fraction)
{
    if (!state->figure_waiting || note_report(state, state->newest) != 0)
        return -1;
    *fraction = state->last_reported;
    return 0;
}
