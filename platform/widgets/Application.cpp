#include "platform/widgets/Application.h"

#include "platform/Dialogs.h"
#include "platform/widgets/EventCall.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace platform {

namespace {

// True while an error box is up. The box runs its own event loop; an error raised there again (a paint
// that fails every time) goes to standard error instead of stacking boxes without end.
thread_local bool boxShowing = false;

void ShowError(const std::string& message) {
    if (boxShowing) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    boxShowing = true;
    try {
        Dialogs().ShowMessage(message);
    } catch (...) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    boxShowing = false;
}

} // namespace

void ReportUnhandledException() {
    ShowError(TApplication::CurrentExceptionMessage());
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    std::optional<std::string> error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = CurrentExceptionMessage();
    }
    ShowError(*error);
    return false;
}

std::string TApplication::CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unbekannter Fehler";
    }
}

} // namespace platform
