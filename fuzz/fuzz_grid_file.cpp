// Feeds arbitrary bytes to the preset-file reader. Whatever it accepts must survive a save and a
// second load unchanged: the file we write is the file we read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/GridFile.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::TGridState grid;
    try {
        app::LoadGridText(grid, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::Exception&) {
        return 0;
    }
    const std::string saved = app::GridFileText(grid);
    app::TGridState again;
    app::LoadGridText(again, saved);
    if (app::GridFileText(again) != saved)
        std::abort();
    return 0;
}
