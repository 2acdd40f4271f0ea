// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <cstring>

// Makes a uniquely named folder and later removes it: mkdtemp fills in the X's in place, and path_
// is set only on success, so the destructor skips a folder that was never made.
TempFolder::TempFolder()
{
    std::string name = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp " << name << ": " << std::strerror(errno);
    else
        path_ = name;
}

TempFolder::~TempFolder()
{
    if (!path_.empty()) {
        // Taking an error_code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
