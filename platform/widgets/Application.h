#pragma once

#include <QApplication>
#include <string>

namespace platform {

// The program's application object. An exception that escapes an event handler (a slot, a timer, a
// paint, any event a control or the window handles) stops at notify(): its message is shown in a box
// through Dialogs() and the program goes on with the next event; that one event counts as not handled.
// Error classes derived from std::exception show what(); anything else shows "Unbekannter Fehler". The
// designed control kinds report their events' errors before Qt's frames (EventCall.h) in the same way.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The text the box shows for the exception being handled; call only inside a catch block.
    static std::string CurrentExceptionMessage();
};

} // namespace platform
