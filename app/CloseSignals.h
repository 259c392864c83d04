#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace app {

// Turns SIGTERM, SIGINT and SIGHUP into one call on the GUI thread: the handler only writes the signal
// number into a pipe, and the event loop reads it there, also inside a modal box's loop. The first
// signal runs `onSignal` and gives all three back their default action, so a second one ends the
// process at once. One instance per process. Threads: GUI.
class TCloseSignals : public QObject {
public:
    explicit TCloseSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~TCloseSignals() override;
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

private:
    void ReadSignal();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    bool fired_ = false;
};

} // namespace app
