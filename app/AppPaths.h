#pragma once

#include <string>

namespace app {

// The folder of the executable, with a trailing separator. Threads: GUI.
std::string ProgramFolder();

// The file a user places beside the executable to keep the settings file and the song table there (a
// portable copy, say on a USB stick). Its content does not matter.
inline constexpr const char* PortableMarkerName = "taktolino.portable";

// Where the settings file and the song table live: beside the executable in a portable copy, marked
// by PortableMarkerName or by a settings file already there; else the user's configuration folder
// ($XDG_CONFIG_HOME/taktolino/, by default ~/.config/taktolino/). Whether the program's folder can be
// written plays no part: a user's or root's install in a bin folder stays an install. With a trailing
// separator. Threads: GUI.
std::string DataFolder(const std::string& programFolder);

// Creates the folder and its parents when missing; an error text, empty on success.
std::string MakeFolder(const std::string& folder);

} // namespace app
