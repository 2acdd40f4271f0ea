// SPDX-License-Identifier: MIT
// The fault tests watch runs through the one process harness; the headers
// below are the ones they use beside it.
#pragma once

#include "process_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
