// The song-file search on a real folder tree, the song filter and order, and song-name reading.
#include "TableFiles.h"
#include "songtable/SongFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace songtable::testing {
namespace {

namespace fs = std::filesystem;

// The longest name a Linux file system takes (255 bytes), longer than the table's 254-byte field.
const std::string LongName = "42 " + std::string(248, 'x') + ".mp3";

// The fixture tree; every name the search must or must not list.
class SongTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The names probe one rule each: upper-case extension, longer extension, missing dot,
        // hidden file, hidden folder, dots in folder names, and a folder that itself ends in .mp3.
        // The fixture builds the tree anew for each test.
        for (const char* file :
             {"07 Title - Band.mp3", "00 Intro.mp3", "7 Wrong.mp3", "12Title.mp3", "15 Loud.MP3",
              ".05 Hidden file.mp3", "08 Über - Bänd.mp3", "09 Ärger.mp3", "notes.txt", "03 Almost.mp3x",
              "03 No dot mp3", "16 Folder.mp3/17 Inside.mp3", "sub/07 Mr. X - Band.mp3", "sub/03 Sub.mp3",
              "sub/deeper/21 Deep - Band.mp3", ".hidden/04 Hidden.mp3", "..dots/05 Dots.mp3",
              "Live.2020/18 Live.mp3", "Upper/05 Up.mp3"})
            Touch(file);
        Touch(LongName);
        // A relative link target is resolved from the link's own folder, so this one reaches the
        // file beside it and is listed like a file.
        fs::create_symlink("07 Title - Band.mp3", root() / "11 Link.mp3");
        // Its target does not exist, so the link must be left out even though its name fits.
        fs::create_symlink("missing.mp3", root() / "13 Dangling.mp3");
        // A pipe is not a regular file, and opening one to read would block until a writer comes.
        // It has to be left out by its type, since its name fits.
        ASSERT_EQ(::mkfifo((root() / "14 Pipe.mp3").c_str(), 0644), 0);
        // Links back up the tree: followed, they would make the search endless.
        fs::create_symlink("..", root() / "sub" / "loop");
        fs::create_symlink(root(), root() / "sub" / "deeper" / "up");
        // A link to a folder with the name of a song: it is neither listed as a file nor searched.
        fs::create_symlink(root() / "sub", root() / "20 Linked folder.mp3");
    }

    fs::path root() const { return dir / "music"; }
    void Touch(const std::string& relative) {
        fs::create_directories((root() / relative).parent_path());
        std::ofstream(root() / relative) << "ID3";
    }
    // The paths are joined as plain text, so a doubled slash in a search result counts as a
    // difference. The case with a folder ending in a slash relies on this.
    std::vector<std::string> Paths(const std::vector<std::string>& relatives) const {
        std::vector<std::string> paths;
        for (const std::string& relative : relatives)
            paths.push_back(root().string() + "/" + relative);
        return paths;
    }

    TTempDir dir;
};

// Every MP3 file of the tree in byte order of the path: hidden files count, hidden folders and links
// to folders are not searched.
const std::vector<std::string> AllMp3 = {".05 Hidden file.mp3",
                                         "00 Intro.mp3",
                                         "07 Title - Band.mp3",
                                         "08 Über - Bänd.mp3",
                                         "09 Ärger.mp3",
                                         "11 Link.mp3",
                                         "12Title.mp3",
                                         "15 Loud.MP3",
                                         "16 Folder.mp3/17 Inside.mp3",
                                         LongName,
                                         "7 Wrong.mp3",
                                         "Live.2020/18 Live.mp3",
                                         "Upper/05 Up.mp3",
                                         "sub/03 Sub.mp3",
                                         "sub/07 Mr. X - Band.mp3",
                                         "sub/deeper/21 Deep - Band.mp3"};

// AllMp3 without the three names that do not begin with two digits and a blank: ".05 Hidden
// file.mp3", "12Title.mp3" and "7 Wrong.mp3". That leaves 13 of 16, still in byte order.
const std::vector<std::string> Songs = {"00 Intro.mp3",
                                        "07 Title - Band.mp3",
                                        "08 Über - Bänd.mp3",
                                        "09 Ärger.mp3",
                                        "11 Link.mp3",
                                        "15 Loud.MP3",
                                        "16 Folder.mp3/17 Inside.mp3",
                                        LongName,
                                        "Live.2020/18 Live.mp3",
                                        "Upper/05 Up.mp3",
                                        "sub/03 Sub.mp3",
                                        "sub/07 Mr. X - Band.mp3",
                                        "sub/deeper/21 Deep - Band.mp3"};

struct TSearch {
    const char* Name;
    std::string Folder; // below the test folder
    // One text can hold several extensions in a row, such as ".txt.mp3"; a single one may come
    // without its dot.
    std::string Extensions;
    // The number of files listed; a missing folder or an empty extension gives 0.
    int Result;
    std::vector<std::string> Files; // below the music folder
};

void PrintTo(const TSearch& search, std::ostream* out) {
    *out << search.Name;
}

// Comparing std::string goes by unsigned bytes, which is the order the search promises.
// "notes.txt" therefore lands after "Upper/05 Up.mp3" and before "sub/03 Sub.mp3".
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

class FindFilesIn : public SongTree, public ::testing::WithParamInterface<TSearch> {};

TEST_P(FindFilesIn, ListsTheFilesInByteOrder) {
    // The old entry must be gone afterwards, even in the cases that find nothing: the search
    // replaces the list and does not add to it.
    std::vector<std::string> list = {"left from before"};
    EXPECT_EQ(FindFiles(list, (dir.Path() / GetParam().Folder).string(), GetParam().Extensions),
              GetParam().Result);
    EXPECT_EQ(list, Paths(GetParam().Files));
}

// The tree has 16 matching files, and "notes.txt" makes 17 with the second extension. "15
// Loud.MP3" is among them because letter case in the extension does not matter.
INSTANTIATE_TEST_SUITE_P(Searches, FindFilesIn,
                         ::testing::Values(TSearch{"Mp3", "music", ".mp3", 16, AllMp3},
                                           TSearch{"FolderEndingInASlash", "music/", ".mp3", 16, AllMp3},
                                           TSearch{"WithoutTheDot", "music", "mp3", 16, AllMp3},
                                           TSearch{"TwoExtensions", "music", ".txt.mp3", 17,
                                                   Joined(AllMp3, {"notes.txt"})},
                                           TSearch{"NoExtension", "music", "", 0, {}},
                                           TSearch{"MissingFolder", "nothing here", ".mp3", 0, {}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An empty folder text is an error with -1 and an untouched list, whereas a missing folder gives 0
// and an emptied list.
TEST_F(SongTree, AnEmptyFolderTextLeavesTheListAlone) {
    std::vector<std::string> list = {"kept"};
    EXPECT_EQ(FindFiles(list, "", ".mp3"), -1);
    EXPECT_EQ(list, (std::vector<std::string>{"kept"}));
}

TEST_F(SongTree, TheFilterKeepsSongFilesInByteOrder) {
    std::vector<std::string> list;
    FindFiles(list, root().string(), ".mp3");
    // The search already delivers sorted paths; turning them round makes sure that the order
    // checked below comes from the filter.
    std::reverse(list.begin(), list.end());
    // The added paths fail in different ways: a blank as second character, letters instead of
    // digits, nothing after the digits, and a path whose last slash leaves an empty file name.
    list.push_back("/other/1 2 x.mp3");
    list.push_back("/other/ab c.mp3");
    list.push_back("/other/12");
    list.push_back("/other/99 /");
    FilterMP3List(list);
    EXPECT_EQ(list, Paths(Songs));
}

struct TParse {
    std::string Path;
    // Written as {} for a text that is no song name, which stands for the default record.
    MP3FileName Expected;
};

void PrintTo(const TParse& parse, std::ostream* out) {
    *out << parse.Path;
}

class ParseName : public ::testing::TestWithParam<TParse> {};

// The three parts are checked separately, so a failure tells which of them was read wrongly.
TEST_P(ParseName, GivesNumberTitleAndArtist) {
    const MP3FileName parsed = ParseMP3FileName(GetParam().Path);
    EXPECT_EQ(parsed.Number, GetParam().Expected.Number);
    EXPECT_EQ(parsed.Title, GetParam().Expected.Title);
    EXPECT_EQ(parsed.Artist, GetParam().Expected.Artist);
}

// The name ends at its first dot, so "07 Mr. X - Band.mp3" gives the title "Mr" and no artist. The
// first dash parts title from artist: "21 A - B - C.mp3" gives "A" and "B - C". Control characters
// at the edges of a part are dropped. The number may have one digit or several, up to 65535, so "7
// Wrong.mp3" is read here although the filter removes it.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseName,
    ::testing::Values(TParse{"/m/07 Title - Band.mp3", {7, "Title", "Band"}},
                      TParse{"/m/07 Mr. X - Band.mp3", {7, "Mr", ""}},
                      TParse{"00 Intro.mp3", {0, "Intro", ""}}, TParse{"7 Wrong.mp3", {7, "Wrong", ""}},
                      TParse{"12Title.mp3", {12, "Title", ""}},
                      TParse{"/m/08 Über - Bänd.MP3", {8, "Über", "Bänd"}},
                      TParse{"21 A - B - C.mp3", {21, "A", "B - C"}},
                      TParse{"07\t Tab -\x01 Control\x1f.mp3", {7, "Tab", "Control"}},
                      TParse{"07 - Only Band.mp3", {7, "", "Only Band"}},
                      TParse{"/a.b/c.d/09 In dotted folders.mp3", {9, "In dotted folders", ""}},
                      TParse{"/m/" + LongName, {42, std::string(248, 'x'), ""}},
                      TParse{"65535 Largest.mp3", {65535, "Largest", ""}},
                      // Not song names: the empty record.
                      TParse{"65536 Too large.mp3", {}}, TParse{"Title.mp3", {}}, TParse{"07 No dot", {}},
                      TParse{"/m/", {}}, TParse{"", {}}));

struct TByNumber {
    int Number;
    std::vector<std::string> Files;
};

// Runs search, filter and selection one after the other on the same tree, as each step takes the
// list of the one before.
class ByNumber : public SongTree, public ::testing::WithParamInterface<TByNumber> {};

TEST_P(ByNumber, CollectsTheFilesOfOneSongInListOrder) {
    std::vector<std::string> list;
    FindFiles(list, root().string(), ".mp3");
    FilterMP3List(list);
    // Has to disappear even for number 99, which no file carries: with a list to look through, the
    // result is replaced.
    std::vector<std::string> result = {"left from before"};
    FindFilesByNumber(list, result, GetParam().Number);
    EXPECT_EQ(result, Paths(GetParam().Files));
}

// Number 7 collects from the top folder and from sub, in list order. Number 5 finds only "Upper/05
// Up.mp3", because the hidden file was filtered out and the folder "..dots" was not searched.
// Number 0 is an ordinary song number.
INSTANTIATE_TEST_SUITE_P(Numbers, ByNumber,
                         ::testing::Values(TByNumber{7, {"07 Title - Band.mp3", "sub/07 Mr. X - Band.mp3"}},
                                           TByNumber{0, {"00 Intro.mp3"}}, TByNumber{5, {"Upper/05 Up.mp3"}},
                                           TByNumber{42, {LongName}}, TByNumber{99, {}}));

TEST(SongNumbers, AnEmptyListLeavesTheResultAndNamesWithoutTwoDigitsHaveNone) {
    std::vector<std::string> result = {"kept"};
    // With an empty list the call leaves the result as it was, other than for a number without a
    // match.
    FindFilesByNumber({}, result, 7);
    EXPECT_EQ(result, (std::vector<std::string>{"kept"}));
    // Two digits at the start of the file name are enough, without blank or extension: "/m/99"
    // gives 99. In "/7/" nothing follows the last slash, so there is no number. Because 0 is a
    // valid song number, -1 stands for none.
    const std::pair<std::string, int> cases[] = {{"/m/07 x.mp3", 7}, {"/m/99", 99}, {"/m/7 x.mp3", -1},
                                                 {"/7/", -1},        {"/m/x7", -1}, {"", -1}};
    for (const auto& [path, number] : cases)
        EXPECT_EQ(SongNumber(path), number) << path;
}

} // namespace
} // namespace songtable::testing
