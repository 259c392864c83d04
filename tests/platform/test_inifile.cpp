/*
 * Checks reading, changing and saving an INI file through TIniFile, with a fresh temporary folder
 * for each test. The tests put raw bytes at path_, open a TIniFile on them, and compare either the
 * text it holds in memory or the bytes in the saved file. Changes stay in memory until UpdateFile
 * or the destructor writes them, so blocks in braces end an object's life before the file is
 * looked at. UpdateFile returns an empty string on success and otherwise a message naming the
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolders.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;
using platform::TIniFile;

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::NewTempFolder("ini");
        path_ = (dir_ / "taktolino.ini").string();
    }
    // Objects local to a test body are destroyed before this runs, so a save made by a TIniFile
    // destructor still finds its folder.
    void TearDown() override { fs::remove_all(dir_); }

    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // TIniFile opens it.
    void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Contents() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

} // namespace

TEST_F(IniFile, RewritingASectionMovesItToTheEndAndKeepsWhatItDoesNotKnow) {
    Put("; written by hand\n=no key\n[settings]\nMP3Path=C:\\Music\\\nClickDevice=1\nExtra=kept?\n\n\n"
        "[Path]\nPath1=/home/a\nPath2= two blanks \n[Other]\nX=\"quoted\"\n");
    {
        TIniFile ini(path_);
        EXPECT_EQ(ini.ReadString("SETTINGS", "mp3path", ""), "C:\\Music\\");
        EXPECT_EQ(ini.ReadString("Path", "Path2", ""), " two blanks ") << "values verbatim";
        EXPECT_EQ(ini.ReadString("other", "x", ""), "\"quoted\"");
        // Erasing drops Extra and the section's old place; the writes that follow create it anew
        // behind [Other]. [Path] is changed where it stands and keeps its Path2.
        ini.EraseSection("Settings");
        ini.WriteString("Settings", "MP3Path", "/music/");
        ini.WriteInteger("Settings", "ClickDevice", 2);
        ini.WriteString("Path", "Path1", "/home/b");
        ASSERT_EQ(ini.UpdateFile(), "");
    }
    // Lines that are neither section nor key survive, LF ends become CRLF, and one blank line
    // stands before each section header, whatever number there was before.
    EXPECT_EQ(Contents(), "; written by hand\r\n"
                          "=no key\r\n"
                          "\r\n"
                          "[Path]\r\nPath1=/home/b\r\nPath2= two blanks \r\n"
                          "\r\n"
                          "[Other]\r\nX=\"quoted\"\r\n"
                          "\r\n"
                          "[Settings]\r\nMP3Path=/music/\r\nClickDevice=2\r\n");
}

TEST_F(IniFile, ReadsIntegersOnlyFromWholeDecimalText) {
    Put("[S]\nA=12\nB=+7\nC=-3\nD=abc\nE=\nF=12abc\nG= 5\nH=0x10\nI=99999999999999999999\n");
    TIniFile ini(path_);
    // 76 is the fallback handed in below. It comes back for letters, a leading blank, hexadecimal,
    // an empty value and a missing key, and for I, whose twenty digits exceed the range of long
    // long.
    const std::pair<const char*, long long> cases[] = {{"A", 12}, {"B", 7},       {"C", -3}, {"D", 76},
                                                       {"E", 76}, {"F", 76},      {"G", 76}, {"H", 76},
                                                       {"I", 76}, {"Missing", 76}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.ReadInteger("s", key, 76), expected) << key;
}

TEST_F(IniFile, AFirstRunCreatesNothingUntilSomethingIsWritten) {
    {
        // An object that was merely read from has nothing to save, so its destruction must not
        // create the file.
        TIniFile ini(path_);
        EXPECT_FALSE(ini.SectionExists("Settings"));
        EXPECT_EQ(ini.ReadString("Settings", "MP3Path", "default"), "default");
    }
    EXPECT_FALSE(fs::exists(path_));
    {
        TIniFile ini(path_);
        ini.WriteInteger("Settings", "Bars", 4);
    } // written on destruction
    EXPECT_EQ(Contents(), "[Settings]\r\nBars=4\r\n");
}

TEST_F(IniFile, AFailedWriteReportsAndLeavesNoTemporaryFile) {
    // The folder "missing" does not exist, so the save fails; dir_ being empty afterwards shows
    // that neither that folder nor a temporary file was made.
    TIniFile ini((dir_ / "missing" / "taktolino.ini").string());
    ini.WriteString("Settings", "MP3Path", "/x/");
    const std::string error = ini.UpdateFile();
    EXPECT_NE(error.find("taktolino.ini"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(IniFile, KeysAreListedAndDeletedWithoutRegardToCase) {
    Put("[Path]\r\nPath1=a\r\nPATH2=b\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadSection("path"), (std::vector<std::string>{"Path1", "PATH2"}));
    ini.DeleteKey("PATH", "path2");
    ini.WriteString("path", "path1", "c");
    // Section and key keep the spelling they had in the file, although the write used lower case.
    EXPECT_EQ(ini.Text(), "[Path]\r\nPath1=c\r\n");
}

// Values that must read back exactly as written, also from a new reader of the saved file.
struct TValueCase {
    const char* Name;
    std::string Value;
    std::string Line; // how the value's line looks in the file
};

void PrintTo(const TValueCase& c, std::ostream* out) {
    *out << c.Name;
}

class IniValue : public IniFile, public ::testing::WithParamInterface<TValueCase> {};

TEST_P(IniValue, ReadsBackAsWrittenAndInjectsNothing) {
    Put("[Settings]\r\nClickDevice=1\r\n");
    {
        TIniFile ini(path_);
        ini.WriteString("Path", "MP3Path", GetParam().Value);
        ini.WriteString("Path", "Path1", "/after");
        ASSERT_EQ(ini.UpdateFile(), "");
    }
    // The line ends around the value and the Path1 line belong to the search text, so the value
    // must fill exactly one line and leave the next key intact.
    EXPECT_NE(Contents().find("\r\n" + GetParam().Line + "\r\nPath1=/after\r\n"), std::string::npos)
        << Contents();
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("Path", "MP3Path", "missing"), GetParam().Value);
    EXPECT_EQ(ini.ReadSection("Path"), (std::vector<std::string>{"MP3Path", "Path1"}));
    EXPECT_EQ(ini.ReadSection("Settings"), (std::vector<std::string>{"ClickDevice"}));
    EXPECT_EQ(ini.ReadInteger("Settings", "ClickDevice", 0), 1);
    EXPECT_FALSE(ini.SectionExists("Injected"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniValue,
    ::testing::Values(TValueCase{"Plain", "/home/me/Music/", "MP3Path=/home/me/Music/"},
                      TValueCase{"WindowsFolder", "C:\\new\\rock\\", "MP3Path=C:\\new\\rock\\"},
                      TValueCase{"BlanksAndQuotes", " \"a\" = b ", "MP3Path= \"a\" = b "},
                      TValueCase{"Empty", "", "MP3Path="},
                      TValueCase{"LineFeed", "/music/one\ntwo/", "MP3Path=\\\"/music/one\\ntwo/\""},
                      TValueCase{"CarriageReturnAtEnd", "/music\r", "MP3Path=\\\"/music\\r\""},
                      TValueCase{
                          "InjectedSection", "/x\r\n[Settings]\r\nClickDevice=2\r\n[Injected]\r\nA=b",
                          "MP3Path=\\\"/x\\r\\n[Settings]\\r\\nClickDevice=2\\r\\n[Injected]\\r\\nA=b\""},
                      TValueCase{"BackslashesBesideALineBreak", "a\\\nb\\", "MP3Path=\\\"a\\\\\\nb\\\\\""},
                      // Looks like the quoted form: quoted itself, so it is not taken for one.
                      TValueCase{"StartsLikeTheQuotedForm", "\\\"x\\ny\"", "MP3Path=\\\"\\\\\"x\\\\ny\"\""},
                      TValueCase{"OnlyTheOpening", "\\\"", "MP3Path=\\\"\\\\\"\""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(IniFile, TextThatOnlyLooksQuotedIsReadAsItStands) {
    // A has no closing quote, B holds an unknown escape, and in C the last backslash has no
    // partner. Each fails as quoted text, so the reader returns it with its backslashes and
    // quotes.
    Put("[S]\r\nA=\\\"unterminated\r\nB=\\\"bad \\x escape\"\r\nC=\\\"ends in a backslash\\\"\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "A", ""), "\\\"unterminated");
    EXPECT_EQ(ini.ReadString("S", "B", ""), "\\\"bad \\x escape\"");
    EXPECT_EQ(ini.ReadString("S", "C", ""), "\\\"ends in a backslash\\\"");
}

TEST_F(IniFile, NamesThatWouldNotReadBackAreRefused) {
    Put("[Settings]\r\nA=1\r\n");
    TIniFile ini(path_);
    // A line break would begin a new line, an equals sign would cut the key short, and a leading
    // semicolon, hash or bracket would give the line another meaning. Empty keys and blanks at
    // either end are refused too.
    const std::pair<std::string, std::string> cases[] = {
        {"Settings", "Key\r\n[Injected]"},
        {"Settings", ""},
        {"Settings", "a=b"},
        {"Settings", ";Key"},
        {"Settings", "#Key"},
        {"Settings", "[K"},
        {"Settings", " K"},
        {"Settings", "K\t"},
        {"Set\ntings", "Key"},
        {"S\r", "Key"},
    };
    for (const auto& [section, key] : cases)
        EXPECT_THROW(ini.WriteString(section, key, "v"), platform::Exception) << section << "/" << key;
    EXPECT_EQ(ini.Text(), "[Settings]\r\nA=1\r\n");
    EXPECT_EQ(ini.UpdateFile(), "") << "nothing changed, nothing to write";
}

TEST_F(IniFile, AFifoInTheFilesPlaceIsNeitherReadNorReplaced) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    TIniFile ini(path_); // would wait for a writer for ever if it opened the FIFO
    EXPECT_FALSE(ini.SectionExists("Settings"));
    ini.WriteString("Settings", "MP3Path", "/x/");
    const std::string error = ini.UpdateFile();
    EXPECT_EQ(error, path_ + ": Keine gewöhnliche Datei, sondern eine FIFO, ein Gerät oder ein Socket");
    EXPECT_TRUE(fs::is_fifo(path_));
    // The FIFO is the one entry, so the refused save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
