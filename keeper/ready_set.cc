// SPDX-License-Identifier: MIT
#include "ready_set.h"

// Registers one descriptor per slot with epoll and keeps a copy of each registration, which
// wait_on() compares with the request to choose between adding, changing, removing and doing
// nothing. open_ready_set() comes first, since the other calls use its descriptor.
int open_ready_set(ReadySet* set)
{
    set->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    return set->epoll_fd < 0 ? -1 : 0;
}

void wait_on(ReadySet* set, ReadySlot slot, int fd, uint32_t events)
{
    if (fd < 0)
        events = 0;
    int& held_fd = set->fds[slot];
    uint32_t& held = set->events[slot];
    if (fd == held_fd && events == held)
        return;
    // The slot travels as the event's data, so wait_ready() needs no search through the
    // descriptors.
    epoll_event event{events, {.u32 = slot}};
    if (held != 0 && fd != held_fd) {
        // A descriptor that was closed has left the kernel's set already;
        // its number may belong to another file now, which the set never held.
        static_cast<void>(epoll_ctl(set->epoll_fd, EPOLL_CTL_DEL, held_fd, nullptr));
        // The slot now counts as empty, so a new descriptor is added below, not modified.
        held = 0;
    }
    if (events == 0) {
        if (held != 0)
            static_cast<void>(epoll_ctl(set->epoll_fd, EPOLL_CTL_DEL, held_fd, nullptr));
    } else if (held == 0) {
        static_cast<void>(epoll_ctl(set->epoll_fd, EPOLL_CTL_ADD, fd, &event));
    } else {
        static_cast<void>(epoll_ctl(set->epoll_fd, EPOLL_CTL_MOD, fd, &event));
    }
    held_fd = fd;
    held = events;
}

unsigned wait_ready(ReadySet* set, int timeout_ms)
{
    std::array<epoll_event, SLOTS> ready{};
    const int count = epoll_wait(set->epoll_fd, ready.data(), static_cast<int>(ready.size()), timeout_ms);
    unsigned slots = 0;
    // A failed wait gives -1, so no bit is set.
    for (int i = 0; i < count; ++i)
        slots |= slot_bit(static_cast<ReadySlot>(ready[static_cast<size_t>(i)].data.u32));
    return slots;
}
