// The engine started and closed at once on a machine with no audio server, under the program's real
// Qt dialogs: the worker's box about the missing device must never make the GUI and the worker wait
// for each other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "StatusRecorder.h"
#include "engine/Engine.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"

using namespace engine;
using namespace std::chrono;

namespace {

// Ends the process when the guarded steps have not finished in time: a hang cannot be asserted on
// from the hung thread itself.
class TWatchdog {
public:
    explicit TWatchdog(seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!cv_.wait_for(lock, limit, [this] { return disarmed_; })) {
                  std::fprintf(stderr, "hung: the engine did not start and close within %lld s\n",
                               static_cast<long long>(limit.count()));
                  std::_Exit(3);
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool disarmed_ = false;
    std::thread thread_;
};

} // namespace

TEST(EngineWithoutAudioServer, StartThenCloseAtOnceCompletesAndShowsTheDeviceBoxOnce) {
    ::setenv("JACK_DEFAULT_SERVER", "taktolino-no-such-server", 1);
    ::setenv("TAKTOLINO_AUDIO_HOST", "JACK", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "tests_engine_gui";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    platform::TQtDialogs dialogs;
    platform::TDialogsGuard dialogsGuard(dialogs);
    platform::TMessagePump pump;
    enginetest::TStatusRecorder status;
    pump.Register(&status);
    StatusWindow.store(&status);

    {
        TWatchdog watchdog(seconds(60));
        TaktolinoCreateThreadManagerAndPAThread();
        ASSERT_NE(PortAudioThread.load(), nullptr);
        PortAudioThread.load()->Resume();
        PortAudioThread.load()->InitAndOpenStream();
        PortAudioThread.load()->StartStream();
        // The worker asks for its box while carrying out "InitPortaudio"; until the report of that
        // command is in, the box may still be pending. The GUI's event loop does not run meanwhile.
        while (status.Reports.empty()) {
            std::this_thread::sleep_for(milliseconds(5));
            pump.DeliverPostedMessages();
        }
        PortAudioThread.load()->Suspend();
        TerminateThreadManagerAndPAThread();
    }
    StatusWindow.store(nullptr);
    pump.DeliverPostedMessages();
    pump.Unregister(&status);
    ASSERT_FALSE(status.Reports.empty());
    EXPECT_EQ(status.Reports.front().Command, "InitPortaudio");

    // Now the GUI's event loop runs: the posted box comes up, and a "user" closes each modal box.
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(20);
    QTimer::singleShot(1500, &app, &QCoreApplication::quit);
    app.exec();
    EXPECT_EQ(shown, QStringList{"Exception in Pa_GetDeviceInfo()"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// On the GUI thread the box stays modal and gives the answer; off it the caller goes on at once.
TEST(QtDialogs, AWorkerGoesOnWhileTheGuiThreadIsBusyAndItsBoxComesUpLater) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "tests_engine_gui";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    platform::TQtDialogs dialogs;

    platform::TModalResult workerAnswer = platform::TModalResult::mrOK;
    std::optional<std::string> workerPath = "not asked";
    // The GUI thread waits for the worker here without running its event loop.
    std::thread worker([&] {
        workerAnswer = dialogs.MessageDlg("Frage", "Speichern?", platform::TMsgDlgType::mtConfirmation,
                                          platform::mbYes | platform::mbNo);
        workerPath = dialogs.OpenFileName("/tmp", "Taktolino BPM List|*.tkd");
    });
    {
        TWatchdog watchdog(seconds(60));
        worker.join();
    }
    EXPECT_EQ(workerAnswer, platform::TModalResult::mrNone);
    EXPECT_EQ(workerPath, std::nullopt) << "a worker cannot wait for a chosen path";

    QStringList shown;
    platform::TModalResult guiAnswer = platform::TModalResult::mrNone;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + ": " + box->text();
            box->done(QMessageBox::Yes);
        }
    });
    closer.start(20);
    QTimer::singleShot(0, [&] {
        guiAnswer = dialogs.MessageDlg("Titel", "Auf dem GUI-Thread", platform::TMsgDlgType::mtConfirmation,
                                       platform::mbYes | platform::mbNo);
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
    });
    app.exec();
    EXPECT_EQ(guiAnswer, platform::TModalResult::mrYes);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Frage: Speichern?", "Titel: Auf dem GUI-Thread"}));
}
