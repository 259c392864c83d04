// The engine started and closed at once on a machine with no audio server, under the program's real
// Qt dialogs: the worker's box about the missing device must never make the GUI and the worker wait
// for each other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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

// A Qt application (offscreen) with the program's real dialogs.
class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        app_->setQuitOnLastWindowClosed(false);
    }

    // Runs the GUI's event loop for a while after `first` and answers each modal box as a user would,
    // with `button`; returns "title: text" of every box, sorted.
    QStringList AnswerBoxes(QMessageBox::StandardButton button, const std::function<void()>& first) {
        QStringList shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->windowTitle() + ": " + box->text();
                box->done(button);
            }
        });
        closer.start(20);
        QTimer::singleShot(0, [&] {
            first();
            QTimer::singleShot(1000, app_.get(), &QCoreApplication::quit);
        });
        app_->exec();
        shown.sort();
        return shown;
    }

    platform::TQtDialogs dialogs_;

private:
    static inline int argc_ = 1;
    static inline char name_[] = "tests_engine_gui";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

} // namespace

TEST_F(QtDialogsTest, StartThenCloseTheEngineAtOnceWithoutAudioServerCompletesAndShowsTheDeviceBoxOnce) {
    ::setenv("JACK_DEFAULT_SERVER", "taktolino-no-such-server", 1);
    ::setenv("TAKTOLINO_AUDIO_HOST", "JACK", 1);
    platform::TDialogsGuard dialogsGuard(dialogs_);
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

    // Now the GUI's event loop runs: the posted box comes up, and a "user" closes it.
    EXPECT_EQ(AnswerBoxes(QMessageBox::Ok, [] {}),
              QStringList{QApplication::applicationName() + ": Exception in Pa_GetDeviceInfo()"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// On the GUI thread the box stays modal and gives the answer; off it the caller goes on at once.
TEST_F(QtDialogsTest, AWorkerGoesOnWhileTheGuiThreadIsBusyAndItsBoxComesUpLater) {
    platform::TModalResult workerAnswer = platform::TModalResult::mrOK;
    std::optional<std::string> workerPath = "not asked";
    // The GUI thread waits for the worker here without running its event loop.
    std::thread worker([&] {
        workerAnswer = dialogs_.MessageDlg("Frage", "Speichern?", platform::TMsgDlgType::mtConfirmation,
                                           platform::mbYes | platform::mbNo);
        workerPath = dialogs_.OpenFileName("/tmp", "Taktolino BPM List|*.tkd");
    });
    {
        TWatchdog watchdog(seconds(60));
        worker.join();
    }
    EXPECT_EQ(workerAnswer, platform::TModalResult::mrNone);
    EXPECT_EQ(workerPath, std::nullopt) << "a worker cannot wait for a chosen path";

    platform::TModalResult guiAnswer = platform::TModalResult::mrNone;
    const QStringList shown = AnswerBoxes(QMessageBox::Yes, [&] {
        guiAnswer = dialogs_.MessageDlg("Titel", "Auf dem GUI-Thread", platform::TMsgDlgType::mtConfirmation,
                                        platform::mbYes | platform::mbNo);
    });
    EXPECT_EQ(guiAnswer, platform::TModalResult::mrYes);
    EXPECT_EQ(shown, (QStringList{"Frage: Speichern?", "Titel: Auf dem GUI-Thread"}));
}
