// Feeds arbitrary bytes to the preset-file reader. Whatever it accepts must survive a save and a
// second load unchanged: the file we write is the file we read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Exceptions.h"
#include "presets/GridFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    presets::TGridState grid;
    try {
        presets::LoadGridText(grid, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::Exception&) {
        return 0;
    }
    const std::string saved = presets::GridFileText(grid);
    presets::TGridState again;
    presets::LoadGridText(again, saved);
    if (presets::GridFileText(again) != saved)
        std::abort();
    return 0;
}
