#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Raw data resources built into the executable (Qt resources). The name is matched against the
// resource file names without regard to letter case and without the extension: "CLICKHIGH" finds
// ":/engine/ClickHigh.wav". Returns nothing when no resource has that name.
std::optional<std::vector<uint8_t>> LoadResource(const std::string& name);

} // namespace platform
