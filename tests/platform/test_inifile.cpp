#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/IniFile.h"

namespace fs = std::filesystem;
using platform::TIniFile;

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("taktolino-ini-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "taktolino.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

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
        ini.EraseSection("Settings");
        ini.WriteString("Settings", "MP3Path", "/music/");
        ini.WriteInteger("Settings", "ClickDevice", 2);
        ini.WriteString("Path", "Path1", "/home/b");
        ASSERT_EQ(ini.UpdateFile(), "");
    }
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
    const std::pair<const char*, long long> cases[] = {{"A", 12}, {"B", 7},       {"C", -3}, {"D", 76},
                                                       {"E", 76}, {"F", 76},      {"G", 76}, {"H", 76},
                                                       {"I", 76}, {"Missing", 76}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.ReadInteger("s", key, 76), expected) << key;
}

TEST_F(IniFile, AFirstRunCreatesNothingUntilSomethingIsWritten) {
    {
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
    EXPECT_EQ(ini.Text(), "[Path]\r\nPath1=c\r\n");
}
