// The test programs' one temporary folder: it lies in $TMPDIR, where tests/support/own-tmpdir.sh
// looks for leftovers, and goes when the program ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "FileBytes.h"
#include "TempFolders.h"

namespace fs = std::filesystem;

namespace {

struct TEnding {
    const char* Name;
    const char* Argument;
    bool FolderStays;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter by its name in
// messages.
void PrintTo(const TEnding& ending, std::ostream* out) {
    *out << ending.Name;
}

class ProgramEnd : public ::testing::TestWithParam<TEnding> {};

TEST_P(ProgramEnd, RemovesTheFolderUnlessTheExitHandlersAreSkipped) {
    const fs::path tmpdir = testsupport::NewTempFolder("tmpdir");
    // The output file lies beside tmpdir, not in it, so that the listing below finds just what the
    // program left.
    const fs::path printed = tmpdir.parent_path() / (tmpdir.filename().string() + ".out");
    // The variable is set for this one command, so the started program makes its root folder
    // inside tmpdir, while this process keeps its own.
    const std::string command = "TMPDIR='" + tmpdir.string() + "' " + TEMP_FOLDERS_USER + " " +
                                GetParam().Argument + " >'" + printed.string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::string root = testsupport::ReadFileBytes(printed);
    fs::remove(printed);
    ASSERT_FALSE(root.empty());
    root.pop_back(); // the line's end
    EXPECT_EQ(fs::path(root).parent_path(), tmpdir) << "the folder lies in TMPDIR";

    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(tmpdir))
        left.push_back(entry.path());
    // Returning from main destroys the static TTempRoot, which removes the folder; std::_Exit
    // skips static destructors, so the folder stays. The message with left.front() is evaluated on
    // failure alone, when left has an element.
    if (GetParam().FolderStays)
        EXPECT_EQ(left, std::vector<fs::path>{root}) << "what own-tmpdir.sh then reports";
    else
        EXPECT_TRUE(left.empty()) << left.front();
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEnd,
                         ::testing::Values(TEnding{"ReturnFromMain", "", false},
                                           TEnding{"WithoutExitHandlers", "--no-exit-handlers", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
