#pragma once

#include <string>
#include <vector>

namespace songtable {

// How a program start went.
struct TProgramStart {
    int Error = 0; // 0, or the system's error number of a start that failed
    // For a failed start the text a message box shows: the system's text for the error, a carriage
    // return and the command line. Empty after a start.
    std::string Message;
};

// Starts the program arguments[0] (looked up on PATH unless it holds a '/') with exactly these
// arguments: no shell sees them, so blanks, quotes, '$', backticks or a leading '-' in an argument
// change nothing but that argument. Returns as soon as the program runs; it gets no input, none of
// our open files, default signal handling and a session of its own, and is reaped when it ends so it
// leaves no zombie. `commandLine` is the start as a user reads it, for the failure message.
// Any thread.
TProgramStart RunCommandLine(const std::vector<std::string>& arguments, const std::string& commandLine);

// The desktop's default handler for a file: it opens an MP3 file in the user's player.
inline constexpr const char* PlayerProgram = "xdg-open";

// The player start as a command line: the player and the file, each within double quotes.
std::string PlayerCommandLine(const std::string& file);

// Starts the player for the file: RunCommandLine({PlayerProgram, file}, PlayerCommandLine(file)).
TProgramStart StartPlayer(const std::string& file);

} // namespace songtable
