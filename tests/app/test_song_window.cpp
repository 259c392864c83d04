// The song page inside the real window (offscreen): its buttons, the shared selection handler of
// StringGrid2 and the question at close.
#include <QTest>
#include <fstream>

#include "StderrCapture.h"
#include "WindowFixture.h"
#include "app/SongPage.h"
#include "controls/GlowColBtn.h"
#include "engine/MetronomeState.h"
#include "songtable/DbaseSimpleAccess.h"

using apptest::TWindowUnderTest;
using platform::TModalResult;

// Each private slot is one test, run by QTest through the meta-object. As the class stands in a
// .cpp file, the generated .moc has to be included at the end.
class SongWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and each data row. The metronome state is shared
    // by the process, so a tempo of 96 applied in one test would otherwise still be in force in
    // the next.
    void init() { engine::ResetMetronomeState(); }
    void tabHiddenUnlessAsked();
    void rowTempoIsAppliedAndSavedWhenCloseIsAnsweredYes();
    void cancelAtCloseKeepsTheWindowOpen();
    void outsideCloseSavesTheChangedTableUnasked_data();
    void outsideCloseSavesTheChangedTableUnasked();
};

void SongWindowTest::tabHiddenUnlessAsked() {
    for (const bool asked : {false, true}) {
        TWindowUnderTest window(asked ? "tabShown" : "tabHidden");
        // Built by hand instead of through Open(), because the flag has to be set between
        // construction and show().
        window.Form = std::make_unique<app::TForm1>(nullptr, window.Dir().string() + "/");
        window.Form->ShowSongPageTab = asked;
        window.Form->show();
        QCOMPARE(window.Ui().TabSheet2->TabVisible(), asked);
        // The table's path is the folder given to the constructor plus the file name, whether the
        // tab shows or not.
        QCOMPARE(window.Form->DBFileName, window.Dir().string() + "/TaktolinoSonglist.dbf");
    }
}

// Builds the table from a folder with two songs through the button "Laden".
static void LoadSongs(TWindowUnderTest& window) {
    const std::filesystem::path music = window.Dir() / "music";
    std::filesystem::create_directories(music / "live");
    // Creates an empty file: these tests need only the names. Two songs share number 07, so row 7
    // has two files to offer.
    std::ofstream(music / "07 Title - Band.mp3");
    std::ofstream(music / "live" / "07 Title - Band (live).mp3");
    std::ofstream(music / "03 Three.mp3");
    // The scripted boxes take their answers in advance, so both are queued before the click that
    // opens them.
    window.Boxes.ChooseNext(music.string());
    window.Boxes.AnswerNext(TModalResult::mrOK); // the table orders its records
    window.Form->LoadGrid2Button->OnClick(window.Form->LoadGrid2Button);
}

void SongWindowTest::rowTempoIsAppliedAndSavedWhenCloseIsAnsweredYes() {
    TWindowUnderTest window("songRowTempo");
    QVERIFY(window.Open());
    LoadSongs(window);
    platform::TStringGrid& grid = *window.Ui().StringGrid2;
    // The title row plus rows 1 to 7, as 07 is the highest number; numbers without a song still
    // take a row.
    QCOMPARE(grid.RowCount(), 8);
    QCOMPARE(grid.Cell(0, 7), std::string("07"));
    QVERIFY(window.Form->MP3playButton->isEnabled());

    grid.SetCell(1, 7, "96");
    grid.SetCell(4, 7, "3/4");
    // The cells are filled first, since selecting the row is what applies them: "96" becomes the
    // tempo and "3/4" gives 3 beats per bar.
    grid.SelectCell(0, 7);
    QCOMPARE(engine::Get(engine::BPM), uint16_t{96});
    QCOMPARE(engine::Get(engine::BeatsPerBar), uint8_t{3});
    const std::string music = (window.Dir() / "music").string();
    // The box shows the first file of the row. The list follows the byte order of the paths, where
    // "/0" comes before "/l".
    QCOMPARE(window.Ui().PathComboBoxEx->Text(), music + "/07 Title - Band.mp3");
    QCOMPARE(window.Ui().PathComboBoxEx->Items(),
             (std::vector<std::string>{music + "/07 Title - Band.mp3",
                                       music + "/live/07 Title - Band (live).mp3"}));

    grid.SelectCell(0, 3); // leaving row 7 writes it back
    QVERIFY(window.Form->SongPage()->dbase.Modified);
    window.Boxes.AnswerNext(TModalResult::mrYes);
    window.Form->close();
    QVERIFY(!window.Form->isVisible());

    // A second table object reads the saved file, so the checks below concern what is on disk, not
    // what the window holds in memory.
    songtable::TSimpleDBase table;
    QCOMPARE(table.DBopenFile(window.Form->DBFileName), 0);
    const auto r = static_cast<uint32_t>(table.DBfindRecord("07", 1));
    // The tempo field is three characters wide and filled up with blanks, so "96" is read back as
    // "96 ".
    QCOMPARE(table.DBreadData(2, r), std::string("96 "));
    QCOMPARE(table.DBreadData(4, r), std::string("3/4"));
}

void SongWindowTest::cancelAtCloseKeepsTheWindowOpen() {
    TWindowUnderTest window("songCancel");
    QVERIFY(window.Open());
    LoadSongs(window);
    platform::TStringGrid& grid = *window.Ui().StringGrid2;
    // No cell is edited here: choosing row 7 and leaving it is enough to raise the question at
    // close.
    grid.SelectCell(0, 7);
    grid.SelectCell(0, 3);
    window.Boxes.AnswerNext(TModalResult::mrCancel);
    window.Form->close();
    QVERIFY(window.Form->isVisible());
    // The settings file is written only by a close that goes through, so no text in it means that
    // Cancel stopped everything after the question.
    QVERIFY2(window.ReadFile("taktolino.ini").empty(), "the close sequence did not run");
    // A cancelled close must not block the next one, which is answered with No and does close the
    // window.
    window.Boxes.AnswerNext(TModalResult::mrNo);
    window.Form->close();
    QVERIFY(!window.Form->isVisible());
}

// QTest pairs this with the test of the same name without "_data". The second column tells whether
// the request arrives while the question is already open.
void SongWindowTest::outsideCloseSavesTheChangedTableUnasked_data() {
    QTest::addColumn<app::TCloseSequence::TWay>("way");
    QTest::addColumn<bool>("questionUp");
    using TWay = app::TCloseSequence::TWay;
    QTest::newRow("signal") << TWay::Signal << false;
    QTest::newRow("session end") << TWay::SessionEnd << false;
    QTest::newRow("application quits") << TWay::AboutToQuit << false;
    QTest::newRow("signal while the question is up") << TWay::Signal << true;
    QTest::newRow("session end while the question is up") << TWay::SessionEnd << true;
}

// What "Ja" would do, without asking, and standard error says so; the question's own answer, when it
// was up, no longer counts.
void SongWindowTest::outsideCloseSavesTheChangedTableUnasked() {
    QFETCH(app::TCloseSequence::TWay, way);
    QFETCH(bool, questionUp);
    TWindowUnderTest window("songOutside");
    QVERIFY(window.Open());
    LoadSongs(window);
    platform::TStringGrid& grid = *window.Ui().StringGrid2;
    grid.SetCell(1, 7, "88");
    // Choosing row 7 and then leaving it carries the 88 into the table, which leaves an unsaved
    // change for the close.
    grid.SelectCell(0, 7);
    grid.SelectCell(0, 3);
    // Counted after loading, which has shown boxes of its own.
    const std::size_t boxesBefore = window.Boxes.Texts().size();
    // Starts after the preparation, so that only output from the close is compared below.
    testsupport::TStderrCapture stderrText;
    if (questionUp) {
        // The outside request is read inside the question's loop; the box then ends as "Abbrechen".
        window.Boxes.DuringNext([&] { window.Form->CloseOnRequestFromOutside(way); });
        window.Boxes.AnswerNext(TModalResult::mrCancel);
        // Opens the question, and the outside request runs inside it. The window must end up
        // closed although the box itself answers Cancel.
        window.Form->close();
    } else {
        window.Form->CloseOnRequestFromOutside(way);
    }
    QVERIFY(!window.Form->isVisible());
    QVERIFY(window.Form->CloseSequence().Closed());
    // Only the question that was already up may add a box; the outside request adds none.
    QCOMPARE(window.Boxes.Texts().size(), boxesBefore + (questionUp ? 1 : 0));

    songtable::TSimpleDBase table;
    QCOMPARE(table.DBopenFile(window.Form->DBFileName), 0);
    const auto r = static_cast<uint32_t>(table.DBfindRecord("07", 1));
    QCOMPARE(table.DBreadData(2, r), std::string("88 "));
    const std::string text = stderrText.Text();
    // Compares the whole output, so a second save message would fail the test as well.
    QCOMPARE(text, "taktolino: Die geänderte Song-Tabelle wurde ohne Nachfrage gespeichert: " +
                       window.Form->DBFileName + "\n");
    // The settings are written on this way out too, not just the song table.
    QVERIFY(!window.ReadFile("taktolino.ini").empty());
}

QTEST_MAIN(SongWindowTest)
#include "test_song_window.moc"
