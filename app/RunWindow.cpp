#include "RunWindow.h"

#include <QSessionManager>

#include "CloseSignals.h"
#include "MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtTranslations.h"
#include "platform/widgets/Application.h"

namespace app {

int RunWindow(int& argc, char** argv, bool showSongPage) {
    // On X11 every repaint through shared memory waits for a reply from the X server before the next
    // one: two more wake-ups a second for the clock alone, and per beat while clicking. The window's
    // repaints are a lamp, the digit or the clock, small enough to send as they are. A user's own
    // choice stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    platform::TApplication application(argc, argv);
    QApplication::setApplicationName("Taktolino"); // the title of the program's boxes
    // A German program: Qt's own buttons, dialogs and menus speak German whatever the desktop's locale.
    platform::TGermanTranslations german;
    platform::TQtDialogs dialogs;
    platform::TDialogsGuard dialogsInForce(dialogs);
    TForm1 form;
    form.ShowSongPageTab = showSongPage;
    using TWay = TCloseSequence::TWay;
    TCloseSignals closeSignals([&form](int) { form.CloseOnRequestFromOutside(TWay::Signal); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&form](QSessionManager&) { form.CloseOnRequestFromOutside(TWay::SessionEnd); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&form] { form.CloseOnRequestFromOutside(TWay::AboutToQuit); });
    form.show();
    // A box at start-up runs its loop inside show(); a close while it was up leaves no loop to enter.
    if (!form.CloseSequence().Closed())
        application.exec();
    return 0;
}

} // namespace app
