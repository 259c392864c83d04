#include "CloseSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace app {

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end, read by the handler; -1 while no instance exists.
volatile sig_atomic_t SignalPipeWrite = -1;

void RestoreDefaultActions() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : HandledSignals)
        sigaction(signal, &action, nullptr);
}

void OnSignal(int signal) {
    const int savedErrno = errno;
    // The close runs once; a user who asks again, because it seems to hang, gets the process ended at
    // once by the signal's default action.
    RestoreDefaultActions();
    const unsigned char number = static_cast<unsigned char>(signal);
    if (SignalPipeWrite >= 0) {
        const ssize_t written = write(SignalPipeWrite, &number, 1);
        static_cast<void>(written); // a full pipe already holds a signal to act on
    }
    errno = savedErrno;
}

} // namespace

TCloseSignals::TCloseSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    SignalPipeWrite = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TCloseSignals::ReadSignal);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : HandledSignals)
        sigaction(signal, &action, nullptr);
}

TCloseSignals::~TCloseSignals() {
    RestoreDefaultActions();
    SignalPipeWrite = -1;
    delete notifier_;
    close(pipe_[0]);
    close(pipe_[1]);
}

void TCloseSignals::ReadSignal() {
    unsigned char number = 0;
    while (read(pipe_[0], &number, 1) == 1) {
        if (fired_)
            continue;
        fired_ = true;
        onSignal_(number);
    }
}

} // namespace app
