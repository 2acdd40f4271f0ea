// SPDX-License-Identifier: MIT
// A folder of a test's own under the system's temporary folder, with a name
// no other test has, removed with everything in it when the test is done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
public:
    // Makes the folder; a failure to make it fails the test.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The path of `name` in the folder.
    [[nodiscard]] std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
