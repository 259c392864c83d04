#pragma once

namespace app {

// Runs the metronome window until it closes: by its close button or close box, by SIGTERM, SIGINT or
// SIGHUP, or by the end of the desktop session, each running the same close sequence once. Returns the
// process exit status. Threads: the main thread, which becomes the GUI thread.
// `showSongPage` keeps the tab of the song page visible.
int RunWindow(int& argc, char** argv, bool showSongPage = false);

} // namespace app
