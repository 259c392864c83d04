// The settings file through the window's reader and writer: golden files for the sections and key
// order, and the values the program cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "TempFolders.h"
#include "app/AppPaths.h"
#include "app/Settings.h"

namespace {

namespace fs = std::filesystem;

// Returns the bytes unchanged, so CR LF line ends count in the golden comparisons. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" in "aba" gives "aaba", looks on from index 2 and ends with
// "aabaa". The searched text must not be empty, as an empty one is found at every position.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class SettingsFile : public ::testing::Test {
protected:
    // Only names the settings file without creating it, so a test that installs nothing starts as
    // a first run. The songs folder has to be real because ExistingFolders is expected to keep it.
    void SetUp() override {
        dir_ = testsupport::NewTempFolder("settings");
        fs::create_directories(dir_ / "songs");
        file_ = (dir_ / "taktolino.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A golden file with @FOLDER@ standing for an existing folder.
    std::string Golden(const std::string& name) const {
        // The temporary folder's path is known only at run time, so the stored text carries a
        // placeholder that is filled in here, both for files installed and for files expected.
        std::string text = ReadAll(fs::path(TEST_DATA_DIR) / "settings" / name);
        Replace(text, "@FOLDER@", Folder());
        return text;
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the test reads it.
    void Install(const std::string& name) const { std::ofstream(file_, std::ios::binary) << Golden(name); }
    std::string Folder() const { return (dir_ / "songs").string(); }

    fs::path dir_;
    std::string file_;
};

TEST_F(SettingsFile, FirstRunGivesTheDefaultsAndCreatesTheSettingsSection) {
    app::TSettings settings = app::ReadSettingsFile(file_, "/opt/taktolino/");
    EXPECT_EQ(settings.MP3Path, "/opt/taktolino/");
    EXPECT_EQ(settings.ClickDevice, 0);
    EXPECT_EQ(settings.Bars, 1);
    EXPECT_EQ(settings.MidiNoteHigh, 76);
    EXPECT_EQ(settings.MidiNoteLow, 77);
    EXPECT_TRUE(app::ExistingFolders(settings.Paths).empty());
    EXPECT_FALSE(fs::exists(file_)) << "reading creates no file";

    // Differs from the default 1 checked above, so the golden file shows that the value passed in
    // is written and not the default.
    settings.Bars = 4; // the metre in force at close
    // An empty result means success; otherwise the string reports the error.
    EXPECT_EQ(app::WriteSettingsFile(file_, settings, {}), "");
    EXPECT_EQ(ReadAll(file_), Golden("first_run.ini"));
}

TEST_F(SettingsFile, AWrittenFileHoldsPathBeforeSettings) {
    Install("settings_then_path.ini");
    app::TSettings settings = app::ReadSettingsFile(file_, "/opt/taktolino/");
    // The value from the file wins over the program folder passed as the second argument, which
    // served as the default in the first-run test.
    EXPECT_EQ(settings.MP3Path, "/music/");
    EXPECT_EQ(settings.ClickDevice, 1);
    EXPECT_EQ(settings.Bars, 7);
    EXPECT_EQ(settings.MidiNoteHigh, 42);
    const std::vector<std::string> folders = app::ExistingFolders(settings.Paths);
    EXPECT_EQ(folders, std::vector<std::string>{Folder()});

    settings.Bars = 4;
    // Writes over the installed file and passes the filtered folders, not settings.Paths, so the
    // golden file fixes both the new section order and the change of Bars from 7 to 4.
    EXPECT_EQ(app::WriteSettingsFile(file_, settings, folders), "");
    EXPECT_EQ(ReadAll(file_), Golden("path_then_settings.ini"));
}

TEST_F(SettingsFile, ADeletedPath1MovesTheNextFolderUpAndPath2KeepsItsText) {
    Install("deleted_path1.ini");
    app::TSettings settings = app::ReadSettingsFile(file_, "/opt/taktolino/");
    const std::vector<std::string> folders = app::ExistingFolders(settings.Paths);
    // Stops the test here on a mismatch, since the write below takes this list and its golden
    // comparison would only repeat the failure.
    ASSERT_EQ(folders, std::vector<std::string>{Folder()});

    settings.Bars = 4;
    EXPECT_EQ(app::WriteSettingsFile(file_, settings, folders), "");
    EXPECT_EQ(ReadAll(file_), Golden("deleted_path1_closed.ini"));
}

// Values the program cannot use start it with the default, and only the value in force is written.
class UnusableValue : public SettingsFile,
                      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

// Each case writes a file with a single key, so the one bad value and the three missing ones must
// all end as defaults. With "Bars=256", for example, Bars has to equal that of a default-built
// TSettings.
TEST_P(UnusableValue, GivesTheDefault) {
    const auto [key, value] = GetParam();
    std::ofstream(file_, std::ios::binary) << "[Settings]\r\n" << key << "=" << value << "\r\n";
    const app::TSettings settings = app::ReadSettingsFile(file_, "/opt/taktolino/");
    const app::TSettings defaults;
    EXPECT_EQ(settings.ClickDevice, defaults.ClickDevice);
    EXPECT_EQ(settings.Bars, defaults.Bars);
    EXPECT_EQ(settings.MidiNoteHigh, defaults.MidiNoteHigh);
    EXPECT_EQ(settings.MidiNoteLow, defaults.MidiNoteLow);

    EXPECT_EQ(app::WriteSettingsFile(file_, settings, {}), "");
    const std::string written = ReadAll(file_);
    // Looks for the whole entry up to its line end, so the key may be there with another value:
    // for "Bars=256" that text must be gone, while "Bars=1" is fine.
    EXPECT_EQ(written.find(std::string(key) + "=" + value + "\r\n"), std::string::npos) << written;
}

// Besides text that is no number, the cases hold numbers that a careless conversion would let
// through. 256 cut to eight bits is 0 and 300 is 44, while " 4" reads as 4 once the blank is
// skipped. 82 and 34 would fit a byte and are still refused as MidiNoteHigh, whereas 42 is
// accepted in an earlier test.
INSTANTIATE_TEST_SUITE_P(SettingsFile, UnusableValue,
                         ::testing::Values(std::tuple{"MidiNoteHigh", "abc"},
                                           std::tuple{"MidiNoteHigh", "82"}, std::tuple{"MidiNoteHigh", "34"},
                                           std::tuple{"MidiNoteLow", "300"}, std::tuple{"ClickDevice", "3"},
                                           std::tuple{"ClickDevice", "-1"}, std::tuple{"Bars", "256"},
                                           std::tuple{"Bars", "-4"}, std::tuple{"Bars", " 4"}));

TEST_F(SettingsFile, AFileThatCannotBeWrittenIsReported) {
    fs::create_directory(file_); // stands in for a read-only folder, also for root
    // Checks only that some text comes back, leaving its wording open.
    EXPECT_NE(app::WriteSettingsFile(file_, app::TSettings{}, {}), "");
}

// Where the settings file and the song table live, by what the user placed beside the program. The
// program's folder can always be written here, as in a user's install under ~/.local/bin or root's
// under /usr/local/bin: that alone never makes a copy portable.
struct TProgramFolder {
    // Also becomes part of the test's name, so it must be unique among the cases and hold only
    // characters that GoogleTest allows there, without blanks.
    const char* Name;
    std::vector<std::string> Beside; // files beside the executable
    // The expected outcome: true if DataFolder must return the program's own folder.
    bool Portable;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TProgramFolder. Without it a failure would print the struct as raw bytes.
void PrintTo(const TProgramFolder& folder, std::ostream* out) {
    *out << folder.Name;
}

class DataFolderChoice : public SettingsFile, public ::testing::WithParamInterface<TProgramFolder> {};

TEST_P(DataFolderChoice, IsBesideTheProgramOnlyWhenMarkedPortable) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "taktolino") << "program";
    for (const std::string& name : GetParam().Beside)
        std::ofstream(bin / name) << "";
    const fs::path config = dir_ / "config";
    // Points into the test's own folder, so the expected path does not depend on the environment
    // of the user running the tests.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The folder is passed and returned with a slash at its end, which the joined fs::path lacks,
    // hence the slash added to each expected text.
    EXPECT_EQ(app::DataFolder(bin.string() + "/"),
              GetParam().Portable ? bin.string() + "/" : (config / "taktolino").string() + "/");
    // The environment belongs to the whole process, so the variable would otherwise reach later
    // tests.
    unsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, DataFolderChoice,
    ::testing::Values(TProgramFolder{"WritableInstall", {}, false},
                      TProgramFolder{"SongTableAlone", {"TaktolinoSonglist.dbf"}, false},
                      TProgramFolder{"Marker", {app::PortableMarkerName}, true},
                      TProgramFolder{"SettingsFileAlreadyThere", {"taktolino.ini"}, true},
                      TProgramFolder{
                          "MarkerAndSongTable", {app::PortableMarkerName, "TaktolinoSonglist.dbf"}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SettingsFile, TheConfigurationFolderFollowsXdgConfigHomeElseTheHomeFolder) {
    const char* home = getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate what getenv returned. From then
    // on the pointer only tells whether HOME was set at all.
    const std::string savedHome = home ? home : "";
    setenv("HOME", (dir_ / "home").c_str(), 1);
    const std::string underHome = (dir_ / "home" / ".config" / "taktolino").string() + "/";
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // A program folder that does not exist can hold no marker or settings file, so only the
    // environment decides here.
    EXPECT_EQ(app::DataFolder("/nonexistent/bin/"), (dir_ / "config" / "taktolino").string() + "/");
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: to be ignored
    EXPECT_EQ(app::DataFolder("/nonexistent/bin/"), underHome);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(app::DataFolder("/nonexistent/bin/"), underHome);
    // Tells an unset HOME from an empty one, so the variable is put back as it was found.
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
