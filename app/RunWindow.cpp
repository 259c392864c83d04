#include "RunWindow.h"

#include <QSessionManager>

#include "CloseSignals.h"
#include "MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/widgets/Application.h"

namespace app {

int RunWindow(int& argc, char** argv, bool showSongPage) {
    platform::TApplication application(argc, argv);
    QApplication::setApplicationName("Taktolino"); // the title of the program's boxes
    platform::TQtDialogs dialogs;
    platform::TDialogsGuard dialogsInForce(dialogs);
    TForm1 form;
    form.ShowSongPageTab = showSongPage;
    TCloseSignals closeSignals([&form](int) { form.CloseOnRequestFromOutside(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&form](QSessionManager&) { form.CloseOnRequestFromOutside(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&form] { form.CloseOnRequestFromOutside(); });
    form.show();
    application.exec();
    return 0;
}

} // namespace app
