// SPDX-License-Identifier: MIT
// What the keeper's loop waits on, kept in the kernel (epoll) from one wait
// to the next: a wait tells which descriptors are ready, so a wake-up
// serves those alone, and the set changes only when what the loop waits
// for changes.
#pragma once

#include <sys/epoll.h>

#include <array>
#include <cstdint>

// The descriptors the loop waits on, one a slot.
enum ReadySlot : unsigned { SLOT_HOST, SLOT_SIGNALS, SLOT_TERMINAL, SLOT_PLUGIN_INPUT, SLOT_PLUGIN_OUTPUT, SLOTS };

struct ReadySet {
    int epoll_fd = -1;
    std::array<int, SLOTS> fds{-1, -1, -1, -1, -1};  // as the kernel holds them
    std::array<uint32_t, SLOTS> events{};            // 0: not in the kernel's set
};

// The bit of `slot` in what wait_ready() returns.
[[nodiscard]] constexpr unsigned slot_bit(ReadySlot slot)
{
    return 1U << slot;
}

// Returns 0, or -1 with errno set. The set lasts as long as the keeper.
[[nodiscard]] int open_ready_set(ReadySet* set);

// Makes `slot` wait for `events` (EPOLLIN, EPOLLOUT) on `fd`; for nothing
// when `fd` is negative or `events` 0. Tells the kernel only what changed.
void wait_on(ReadySet* set, ReadySlot slot, int fd, uint32_t events);

// Waits up to `timeout_ms` (-1: without end) and returns the slots that are
// ready, as bits; 0 when the time ran out or a signal came.
[[nodiscard]] unsigned wait_ready(ReadySet* set, int timeout_ms);
