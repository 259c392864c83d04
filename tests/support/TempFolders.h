#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// The one temporary folder of this test program, under the system's ($TMPDIR, else /tmp): made on
// first use and removed with everything in it when the program ends. A forked child that exits
// leaves it to the parent. Test names (with their "/0" of a parameter) never become folders of /tmp.
class TTempRoot {
public:
    static const std::filesystem::path& Path() {
        static const TTempRoot root;
        return root.path_;
    }

private:
    TTempRoot() : owner_(::getpid()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "taktolino-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " +
                                     std::filesystem::temp_directory_path().string());
        path_ = pattern;
    }
    ~TTempRoot() {
        if (::getpid() != owner_)
            return;
        std::error_code error;
        // A test may have taken the write permission of a folder away to provoke a failure.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error))
            if (entry.is_directory(error))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path_, error);
    }

    pid_t owner_;
    std::filesystem::path path_;
};

// A new, empty folder inside the program's temporary folder, its name starting with `prefix`.
inline std::filesystem::path NewTempFolder(const std::string& prefix) {
    std::string pattern = (TTempRoot::Path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder in " + TTempRoot::Path().string());
    return pattern;
}

} // namespace testsupport
