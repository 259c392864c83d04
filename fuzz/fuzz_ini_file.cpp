// Feeds arbitrary bytes to the settings-file reader; what it keeps must be written and read back
// to the same text.
#include <cstdint>
#include <cstdlib>

#include "MemoryFile.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::TMemoryFile input("ini-input");
    input.Store(data, size);
    platform::TIniFile ini(input.Path());
    (void)ini.ReadInteger("Settings", "ClickDevice", 0);
    const std::string text = ini.Text();
    input.Store(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    platform::TIniFile again(input.Path());
    if (again.Text() != text)
        std::abort();
    return 0;
}
