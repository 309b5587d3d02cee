// A directory of a test's own under /tmp, for the files a run writes:
// made by Make, and taken away by Remove with everything in it, entries a
// test made read-only as well. Enter makes it the working directory until
// Leave or Remove, for programs that write beside themselves. Header-only,
// POSIX.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct ScratchDirectory {
    std::filesystem::path path;
    std::filesystem::path left;  // the working directory Enter left, empty when not entered

    // /tmp/<name>_XXXXXX; false when it could not be made.
    bool Make(const std::string& name) {
        std::string pattern = "/tmp/" + name + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        path = pattern;
        return true;
    }

    bool Enter() {
        std::error_code error;
        left = std::filesystem::current_path(error);
        if (error) return false;
        std::filesystem::current_path(path, error);
        return !error;
    }

    // Back to the working directory Enter left, if it was entered.
    void Leave() {
        std::error_code ignored;
        if (!left.empty()) std::filesystem::current_path(left, ignored);
        left.clear();
    }

    void Remove() {
        Leave();
        if (path.empty()) return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path, ignored);
        path.clear();
    }
};
