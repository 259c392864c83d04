#pragma once

#include <string>

namespace app {

// The folder of the executable, with a trailing separator. Threads: GUI.
std::string ProgramFolder();

// Where the settings file and the song table live: beside the executable when that folder can be
// written (a portable copy), else the user's configuration folder ($XDG_CONFIG_HOME/taktolino/, by
// default ~/.config/taktolino/), as an installed program cannot write beside itself. With a trailing
// separator. Threads: GUI.
std::string DataFolder(const std::string& programFolder);

// Creates the folder and its parents when missing; an error text, empty on success.
std::string MakeFolder(const std::string& folder);

} // namespace app
