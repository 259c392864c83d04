/*
 * Turns the command line into one of four actions and the process exit status. Wrong arguments end
 * with status 2 and a message on stderr before any Qt object exists. Rendering gets by with a core
 * application, which needs no display; the window path builds its own application object inside
 * RunWindow.
 */
#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

#include "CommandLine.h"
#include "RunWindow.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::TCommandLine command;
    try {
        command = app::ParseCommandLine(args);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "taktolino: %s\n", error.what());
        return 2;
    }
    switch (command.Action) {
    case app::TCommandLine::TAction::Help:
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    case app::TCommandLine::TAction::Version:
        std::puts("Taktolino 0.25");
        return 0;
    case app::TCommandLine::TAction::Render: {
        QCoreApplication application(argc, argv); // the click sounds are Qt resources
        return app::RunRender(command);
    }
    case app::TCommandLine::TAction::RunWindow:
        break;
    }
    return app::RunWindow(argc, argv, command.SongPage);
}
