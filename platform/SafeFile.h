#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the file with the bytes, or leaves it as it was: writes a temporary file in the same folder
// and renames it over the target only once every byte is written (the temporary file is removed on
// failure). Returns an error text naming the file and the reason, empty on success.
std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes);

} // namespace platform
