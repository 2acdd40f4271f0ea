// SPDX-License-Identifier: MIT
// Runs a command as on a kernel older than process descriptors and
// close_range: a seccomp filter makes pidfd_open and close_range fail with
// ENOSYS for the command and all it starts.
//
//   vantrel_without_new_calls COMMAND [ARGUMENT...]
//
// Exits 77 where it cannot set the filter up, so that a test can skip.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

namespace {

constexpr int CANNOT_SET_UP = 77;

#if defined(__x86_64__)
constexpr unsigned THIS_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned THIS_ARCH = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned THIS_ARCH = 0;
#endif

constexpr sock_filter statement(unsigned short code, unsigned value)
{
    return sock_filter{code, 0, 0, value};
}

constexpr sock_filter jump_if_equal(unsigned value, unsigned char if_true, unsigned char if_false)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, if_true, if_false, value};
}

// A call of another architecture's numbering is let through untouched.
constexpr std::array<sock_filter, 8> FILTER = {
    statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    jump_if_equal(THIS_ARCH, 0, 5),
    statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    jump_if_equal(SYS_pidfd_open, 2, 0),
    jump_if_equal(SYS_close_range, 1, 0),
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
    statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
};

[[nodiscard]] int set_filter()
{
    if (THIS_ARCH == 0) {
        std::fprintf(stderr, "vantrel_without_new_calls: no filter for this architecture\n");
        return -1;
    }
    sock_fprog program{static_cast<unsigned short>(FILTER.size()), const_cast<sock_filter*>(FILTER.data())};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::fprintf(stderr, "vantrel_without_new_calls: prctl: %s\n", std::strerror(errno));
        return -1;
    }
    // The filter is proved before the command relies on it.
    if (syscall(SYS_pidfd_open, getpid(), 0U) >= 0 || errno != ENOSYS) {
        std::fprintf(stderr, "vantrel_without_new_calls: pidfd_open still answers\n");
        return -1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrel_without_new_calls COMMAND [ARGUMENT...]\n");
        return 2;
    }
    if (set_filter() != 0)
        return CANNOT_SET_UP;
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "vantrel_without_new_calls: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
