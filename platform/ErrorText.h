#pragma once

#include <string>

namespace platform {

// The system's text for an error number, in the program's language (German): the reasons a user meets
// when a file cannot be read or written or a program cannot be started. A number without a text of
// ours gives the C library's text and the number.
std::string SystemErrorText(int error);

} // namespace platform
