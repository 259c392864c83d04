// Feeds arbitrary bytes to the settings-file reader; what it keeps must be written and read back
// to the same text. The same bytes as a value must read back as written, whatever breaks they hold.
#include <cstdint>
#include <cstdlib>
#include <string>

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

    // A settings object without a file name: it never writes a file of its own.
    const std::string value(reinterpret_cast<const char*>(data), size);
    platform::TIniFile withValue("");
    withValue.WriteString("Path", "MP3Path", value);
    withValue.WriteString("Path", "After", "x");
    const std::string valueText = withValue.Text();
    input.Store(reinterpret_cast<const uint8_t*>(valueText.data()), valueText.size());
    platform::TIniFile third(input.Path());
    if (third.ReadString("Path", "MP3Path", "") != value || third.ReadString("Path", "After", "") != "x")
        std::abort();
    return 0;
}
