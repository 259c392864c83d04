#include "platform/widgets/Application.h"

#include "platform/Dialogs.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace platform {

namespace {

// True while an error box is up. The box runs its own event loop; an error raised there again (a paint
// that fails every time) goes to standard error instead of stacking boxes without end.
thread_local bool boxShowing = false;

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    std::optional<std::string> error;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        error = CurrentExceptionMessage();
    }
    if (boxShowing) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return false;
    }
    boxShowing = true;
    try {
        Dialogs().ShowMessage(*error);
    } catch (...) {
        std::fprintf(stderr, "%s\n", error->c_str());
    }
    boxShowing = false;
    return false;
}

std::string TApplication::CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace platform
