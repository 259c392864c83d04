// The song page on real widgets (offscreen), real files and scripted boxes: the folder search shown in
// the grid, the song table built and reopened, the write-back when a row is left, the close question and
// the player start.
#include "app/SongPage.h"

#include <QWidget>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "ChildProcesses.h"
#include "FileBytes.h"
#include "TempFolders.h"
#include "platform/Dialogs.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/ComboBoxEx.h"
#include "presets/PresetList.h"
#include "songtable/ProgramStart.h"

namespace {

namespace fs = std::filesystem;
using platform::TModalResult;
using testsupport::ReadFileBytes;

// The song page's controls and fields as the window has them, in a folder of its own.
class SongPage : public ::testing::Test {
protected:
    SongPage() {
        dir_ = testsupport::NewTempFolder("songpage");
        DBFileName = (dir_ / "data" / app::SongTableFileName).string();
        MP3Path = (dir_ / "music").string();
        platform::SetDialogs(&Boxes);
        NewPage();
    }
    ~SongPage() override {
        Page.reset();
        platform::SetDialogs(nullptr);
        fs::remove_all(dir_);
    }

    // A page on fresh controls, as after a new start of the program.
    void NewPage() {
        Page.reset();
        window_ = std::make_unique<QWidget>();
        Grid = new platform::TStringGrid(window_.get());
        Grid->SetColCount(6);
        Grid->SetFixedCols(0);
        Grid->SetRowCount(5);
        presets::SetGridHeaders(*Grid);
        Box = new platform::TComboBoxEx(window_.get());
        PlayButton = new QWidget(window_.get());
        window_->show();
        Page = std::make_unique<app::TSongPage>(
            app::TSongPageParts{*Grid, *Box, *PlayButton, DBFileName, MP3Path, [this] { ++Moves; }});
    }

    void MakeFile(const std::string& relative, std::size_t size = 0) const {
        fs::create_directories((dir_ / "music" / relative).parent_path());
        std::ofstream(dir_ / "music" / relative, std::ios::binary) << std::string(size, 'x');
    }

    // The first "Laden": no table yet, so the folder is asked for; the table's question before it
    // first orders its records is confirmed.
    void FirstLoad() {
        Boxes.ChooseNext(MP3Path);
        Boxes.AnswerNext(TModalResult::mrOK);
        Page->LoadGrid2ButtonClick(nullptr);
    }

    std::vector<std::string> Column(int col) const {
        std::vector<std::string> cells;
        for (int row = 0; row < Grid->RowCount(); ++row)
            cells.push_back(Grid->Cell(col, row));
        return cells;
    }

    // File names of the table's records, in table order, without the filling blanks.
    std::vector<std::string> RecordNames(const songtable::TSimpleDBase& table) const {
        std::vector<std::string> names;
        for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
            std::string name = table.DBreadData(3, r);
            name.erase(name.find_last_not_of(' ') + 1);
            names.push_back(table.DBreadData(1, r) + "|" + name);
        }
        return names;
    }

    fs::path Dir() const { return dir_; }

    platform::TScriptedDialogs Boxes;
    std::string DBFileName;
    std::string MP3Path;
    platform::TStringGrid* Grid = nullptr;
    platform::TComboBoxEx* Box = nullptr;
    QWidget* PlayButton = nullptr;
    int Moves = 0;
    std::unique_ptr<app::TSongPage> Page;

private:
    fs::path dir_;
    std::unique_ptr<QWidget> window_;
};

const std::string LongName = "09 " + std::string(248, 'L') + ".mp3"; // 255 bytes, the most a name may have

// Nested, hidden and dot folders, a link back up, names that are no song files, two files of one number.
class SongFolder : public SongPage {
protected:
    SongFolder() {
        for (const char* name : {"07 Title - Band.mp3", "sub/07 Mr. X - Band.mp3", "sub/deeper/00 Intro.mp3",
                                 "02 Second.mp3", "02 Second b.mp3", "11 LOUD - Caps.MP3",
                                 "05 Über - Bänd.mp3", "sub/08 日本の歌.mp3", "7 Wrong.mp3", "12Title.mp3",
                                 ".hidden/03 Hidden.mp3", "sub/.dot/04 Dot.mp3", "notes.txt", "06 Text.txt"})
            MakeFile(name);
        MakeFile(LongName);
        fs::create_directory_symlink("..", Dir() / "music" / "sub" / "loop");
    }
};

TEST_F(SongFolder, FirstLoadBuildsRowsAndOneRecordPerSongFile) {
    FirstLoad();

    const std::string m = MP3Path + "/";
    // Byte order of the whole path: a blank before a dot, digits before letters, upper before lower case.
    EXPECT_EQ(Page->MP3List,
              (std::vector<std::string>{m + "02 Second b.mp3", m + "02 Second.mp3", m + "05 Über - Bänd.mp3",
                                        m + "07 Title - Band.mp3", m + LongName, m + "11 LOUD - Caps.MP3",
                                        m + "sub/07 Mr. X - Band.mp3", m + "sub/08 日本の歌.mp3",
                                        m + "sub/deeper/00 Intro.mp3"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "01", "02", "03", "04", "05", "06", "07", "08", "09",
                                                   "10", "11"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Titel", "", "Second b", "", "", "Über", "", "Title",
                                                   "日本の歌", std::string(248, 'L'), "", "LOUD"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Band / Musiker", "", "", "", "", "Bänd", "", "Band", "",
                                                   "", "", "Caps"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"BPM", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(PlayButton->isEnabled());
    EXPECT_EQ(MP3Path, (Dir() / "music").string());

    // The warning before the first ordering was shown once; records ordered by number, equal numbers in
    // list order; the long name cut to the field's 254 bytes.
    EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{songtable::SortWarningText});
    songtable::TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(DBFileName), 0);
    EXPECT_EQ(RecordNames(table),
              (std::vector<std::string>{"00|00 Intro.mp3", "02|02 Second b.mp3", "02|02 Second.mp3",
                                        "05|05 Über - Bänd.mp3", "07|07 Title - Band.mp3",
                                        "07|07 Mr. X - Band.mp3", "08|08 ????.mp3",
                                        "09|" + LongName.substr(0, 254), "11|11 LOUD - Caps.MP3"}));
    EXPECT_EQ(table.DBreadData(2, 1), "   ");
    EXPECT_EQ(table.DBreadData(4, 1), "   ");
    EXPECT_FALSE(Page->dbase.Modified);
}

TEST_F(SongFolder, LaterLoadsAddNoRecordsAndKeepTheRows) {
    FirstLoad();
    const std::string tableBytes = ReadFileBytes(DBFileName);
    const std::vector<std::string> titles = Column(2);
    MakeFile("10 Added later.mp3");

    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_EQ(ReadFileBytes(DBFileName), tableBytes);
    EXPECT_EQ(Page->dbase.RecordCount(), 9u);
    EXPECT_FALSE(Page->dbase.Modified);
    EXPECT_EQ(Column(2), titles) << "rows showing a number keep their cells";
    EXPECT_EQ(Grid->RowCount(), 12);

    // After a new start the rows come from the records: numbers without the leading zero, the stored
    // metre with its blanks. A song 00 has no row; a name the table stored cut (254 bytes) or altered
    // (characters outside its code page 1252) is not found again and gets no row either.
    NewPage();
    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Nr", "", "2", "", "", "5", "", "7", "", "", "", "11"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Titel", "", "Second b", "", "", "Über", "", "Title", "",
                                                   "", "", "LOUD"}));
    EXPECT_EQ(Grid->Cell(4, 7), "   ");
    EXPECT_EQ(Grid->ColWidth(5), 182);
    EXPECT_EQ(ReadFileBytes(DBFileName), tableBytes);
    EXPECT_TRUE(PlayButton->isEnabled());
    EXPECT_EQ(Boxes.Texts().size(), 1u) << "no further box";
}

TEST_F(SongFolder, DeclinedOrderingKeepsEveryRecordAndAsksOnce) {
    Boxes.ChooseNext(MP3Path);
    Boxes.AnswerNext(TModalResult::mrCancel);
    Page->LoadGrid2ButtonClick(nullptr);

    EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{songtable::SortWarningText});
    songtable::TSimpleDBase table;
    ASSERT_EQ(table.DBopenFile(DBFileName), 0);
    ASSERT_EQ(table.RecordCount(), 9u);
    std::vector<std::string> names = RecordNames(table);
    EXPECT_EQ(names.front(), "02|02 Second b.mp3") << "in the order of the list";
    EXPECT_EQ(names.back(), "00|00 Intro.mp3");
    EXPECT_EQ(Grid->RowCount(), 12);
}

TEST_F(SongPage, LoadMessagesAndCancelledFolder) {
    DBFileName.clear();
    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{"Internal Error:  DBF FileName string is empty"});

    // A missing folder is reported and the load goes on: here to the folder question, which is
    // cancelled, so no table is written and the grid keeps its rows.
    DBFileName = (Dir() / app::SongTableFileName).string();
    MP3Path = (Dir() / "gone").string();
    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_EQ(Boxes.Texts().at(1), "LoadGrid2ButtonClick\r\rDBFileName = " + DBFileName +
                                       "\r\rMP3Path = " + MP3Path + "\r\rDirectory does not exist !");
    EXPECT_FALSE(fs::exists(DBFileName));
    EXPECT_EQ(Grid->RowCount(), 5);
    EXPECT_EQ(MP3Path, (Dir() / "gone").string());
    EXPECT_TRUE(PlayButton->isEnabled());
}

TEST_F(SongPage, FolderWithoutSongsBuildsNothingAndLaterShowsOnlyTheTitleRow) {
    MakeFile("7 Wrong.mp3");
    Boxes.ChooseNext(MP3Path);
    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_FALSE(fs::exists(DBFileName));

    Page->CreateDBFile();
    Page->LoadGrid2ButtonClick(nullptr);
    EXPECT_TRUE(Page->MP3List.empty());
    EXPECT_EQ(Grid->RowCount(), 1);
    EXPECT_FALSE(PlayButton->isEnabled());
}

TEST_F(SongPage, EmptyTableIsTheGoldenFile) {
    Page->CreateDBFile();
    const std::string bytes = ReadFileBytes(DBFileName);
    EXPECT_EQ(bytes.size(), 162u);
    EXPECT_EQ(bytes, ReadFileBytes(fs::path(SONGTABLE_TEST_DATA) / "songlist_empty.dbf"));
    EXPECT_TRUE(Boxes.Texts().empty());

    // A table that cannot be written is reported and stays in memory.
    DBFileName = (Dir() / "file" / app::SongTableFileName).string();
    std::ofstream(Dir() / "file") << "a file, not a folder";
    Page->CreateDBFile();
    EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{"TForm1.CreateDBFile\r\rSaveDBFile error !"});
    EXPECT_EQ(Page->dbase.NumFields, 4);
}

// Two songs loaded; row 7's number as the table gives it ("7").
class LoadedSongs : public SongPage {
protected:
    LoadedSongs() {
        MakeFile("07 Title - Band.mp3");
        MakeFile("sub/07 Other - Band.mp3");
        MakeFile("03 Three.mp3");
        FirstLoad();
        NewPage();
        Page->LoadGrid2ButtonClick(nullptr);
        shownBefore_ = Boxes.Texts().size();
    }
    std::vector<std::string> NewBoxes() const {
        const std::vector<std::string> texts = Boxes.Texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(shownBefore_), texts.end()};
    }
    std::string Stored(uint32_t field, const std::string& nr) const {
        songtable::TSimpleDBase table;
        table.DBopenFile(DBFileName);
        return table.DBreadData(field, static_cast<uint32_t>(table.DBfindRecord(nr, 1)));
    }
    std::size_t shownBefore_ = 0;
};

struct TWriteBack {
    const char* Tempo;
    const char* Metre;
    const char* StoredTempo;
    const char* StoredMetre;
};

class WriteBack : public LoadedSongs, public ::testing::WithParamInterface<TWriteBack> {};

TEST_P(WriteBack, LeavingARowStoresItsTempoAndMetre) {
    ASSERT_EQ(Grid->Cell(0, 7), "7");
    Grid->SetCell(1, 7, GetParam().Tempo);
    Grid->SetCell(4, 7, GetParam().Metre);
    Page->WriteBackRow(7, 7); // staying on the row writes nothing
    EXPECT_FALSE(Page->dbase.Modified);

    Page->WriteBackRow(7, 3);
    EXPECT_TRUE(Page->dbase.Modified);
    const auto r = static_cast<uint32_t>(Page->dbase.DBfindRecord("07", 1));
    EXPECT_EQ(Page->dbase.DBreadData(2, r), GetParam().StoredTempo);
    EXPECT_EQ(Page->dbase.DBreadData(4, r), GetParam().StoredMetre);
    EXPECT_EQ(Page->dbase.DBreadData(3, r).substr(0, 19), "07 Title - Band.mp3") << "the first of its number";
}

INSTANTIATE_TEST_SUITE_P(Values, WriteBack,
                         ::testing::Values(TWriteBack{"96", "3/4", "96 ", "3/4"},
                                           TWriteBack{" 120\t", " 6/8 ", "120", "6/8"},
                                           TWriteBack{"1234", "12/8", "123", "12/"},
                                           TWriteBack{"", "", "   ", "   "}));

TEST_F(LoadedSongs, ChoosingARowOffersItsFiles) {
    Page->OfferFilesOfRow(7);
    const std::string m = MP3Path + "/";
    EXPECT_EQ(Page->RowFiles,
              (std::vector<std::string>{m + "07 Title - Band.mp3", m + "sub/07 Other - Band.mp3"}));
    EXPECT_EQ(Box->Items(), Page->RowFiles);
    EXPECT_EQ(Box->Text(), m + "07 Title - Band.mp3");

    Page->OfferFilesOfRow(5); // a row without a song
    EXPECT_TRUE(Page->RowFiles.empty());
    EXPECT_EQ(Box->Text(), "Keine Datei gefunden");

    // Without files the play button does nothing: no start, the window stays where it is.
    Page->MP3playButtonClick(nullptr);
    EXPECT_EQ(Moves, 0);
}

const std::string CloseQuestion =
    "Datenbank-Inhalt wurde verändert. \rMöchten Sie die Datenbank \"TaktolinoSonglist.dbf\" speichern ?";

TEST_F(LoadedSongs, CloseQuestionYesNoCancel) {
    const std::string before = ReadFileBytes(DBFileName);
    EXPECT_TRUE(Page->FormCloseQuery()) << "an unchanged table asks nothing";
    EXPECT_TRUE(NewBoxes().empty());

    Grid->SetCell(1, 7, "96");
    Page->WriteBackRow(7, 3);

    Boxes.AnswerNext(TModalResult::mrCancel);
    EXPECT_FALSE(Page->FormCloseQuery());
    EXPECT_TRUE(Page->dbase.Modified);
    const auto shown = Boxes.Messages().back();
    EXPECT_EQ(shown.Caption, "MP3_DATABASE_FILENAME");
    EXPECT_EQ(shown.Text, CloseQuestion);
    EXPECT_EQ(shown.Type, platform::TMsgDlgType::mtCustom);
    EXPECT_EQ(shown.Buttons, platform::mbYes | platform::mbNo | platform::mbCancel);

    Boxes.AnswerNext(TModalResult::mrNo);
    EXPECT_TRUE(Page->FormCloseQuery());
    EXPECT_EQ(ReadFileBytes(DBFileName), before) << "No drops the changes";

    Boxes.AnswerNext(TModalResult::mrYes);
    EXPECT_TRUE(Page->FormCloseQuery());
    EXPECT_EQ(Stored(2, "07"), "96 ");
    EXPECT_EQ(Page->dbase.RecordCount(), 0u) << "the table is cleared after saving";
    EXPECT_EQ(NewBoxes(), (std::vector<std::string>{CloseQuestion, CloseQuestion, CloseQuestion}));
}

TEST_F(LoadedSongs, FailedSaveAtCloseKeepsTheWindowOpenAndTheChanges) {
    const std::string saved = DBFileName;
    Grid->SetCell(1, 7, "96");
    Page->WriteBackRow(7, 3);
    DBFileName = (Dir() / "file" / app::SongTableFileName).string();
    std::ofstream(Dir() / "file") << "a file, not a folder";

    Boxes.AnswerNext(TModalResult::mrYes);
    EXPECT_FALSE(Page->FormCloseQuery());
    EXPECT_EQ(NewBoxes(),
              (std::vector<std::string>{CloseQuestion, "Error saving changes to\r" + DBFileName + " !"}));
    EXPECT_TRUE(Page->dbase.Modified);
    EXPECT_EQ(Page->dbase.RecordCount(), 3u);

    // Once the folder can be written, Yes saves.
    DBFileName = saved;
    Boxes.AnswerNext(TModalResult::mrYes);
    EXPECT_TRUE(Page->FormCloseQuery());
    EXPECT_EQ(Stored(2, "07"), "96 ");
}

// The player start through the button, with a recording stand-in for the desktop's handler on PATH.
class PlayButtonStart : public LoadedSongs {
protected:
    PlayButtonStart() {
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directory(Dir() / "bin");
        ::setenv("PATH", (Dir() / "bin").c_str(), 1);
        ::setenv("RECORD_ARGS_FILE", (Dir() / "record").c_str(), 1);
    }
    ~PlayButtonStart() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("RECORD_ARGS_FILE");
    }
    void ExpectNoChildLeft() const {
        EXPECT_TRUE(testsupport::Eventually([] { return testsupport::ChildProcesses().empty(); }))
            << "a child is left";
    }
    std::string savedPath_;
};

TEST_F(PlayButtonStart, TheBoxTextReachesTheHandlerAsOneArgument) {
    fs::create_symlink(RECORD_ARGS_EXE, Dir() / "bin" / songtable::PlayerProgram);
    Page->OfferFilesOfRow(7);
    for (const std::string& file : {Box->Text(), std::string("-v it's \"$(touch pwned)\" `id` $HOME.mp3")}) {
        fs::remove(Dir() / "record");
        Box->SetText(file);
        Page->MP3playButtonClick(nullptr);
        ASSERT_TRUE(testsupport::Eventually([&] { return fs::exists(Dir() / "record"); }));
        EXPECT_EQ(testsupport::RecordedArguments(Dir() / "record"),
                  (std::vector<std::string>{songtable::PlayerProgram, file}));
    }
    EXPECT_EQ(Moves, 2);
    EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("pwned"));
    ExpectNoChildLeft();
}

TEST_F(PlayButtonStart, MissingHandlerShowsTheSystemsTextAndTheCommandLine) {
    Page->OfferFilesOfRow(7);
    const std::string file = Box->Text();
    Page->MP3playButtonClick(nullptr);
    EXPECT_EQ(NewBoxes(),
              std::vector<std::string>{"Datei oder Ordner nicht gefunden\r\"xdg-open\" \"" + file + "\""});
    EXPECT_EQ(Moves, 1) << "the window moves all the same";
    ExpectNoChildLeft();
}

TEST_F(PlayButtonStart, EmptyFolderIsAskedForFirst) {
    MP3Path.clear();
    Boxes.ChooseNext((Dir() / "music").string());
    Page->MP3playButtonClick(nullptr); // no row chosen: only the folder question
    EXPECT_EQ(MP3Path, (Dir() / "music").string());
    EXPECT_EQ(Moves, 0);
}

} // namespace
