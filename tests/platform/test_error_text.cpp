// The reasons a user reads when a file cannot be written or a program not started are German.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/ErrorText.h"
#include "platform/SafeFile.h"

namespace {

struct TReason {
    const char* Name;
    // An errno value, or platform::NotARegularFile for a file of the wrong kind.
    int Error;
    const char* Text;
};

class GermanReason : public ::testing::TestWithParam<TReason> {};

// Both functions are held to the same text, so a reason reads alike whichever of them produced it.
TEST_P(GermanReason, ForTheErrorsOfFilesAndProgramStarts) {
    EXPECT_EQ(platform::FileErrorText(GetParam().Error), GetParam().Text);
    // A number that is not above zero is no errno value, so such a row is checked against
    // FileErrorText alone.
    if (GetParam().Error > 0) {
        EXPECT_EQ(platform::SystemErrorText(GetParam().Error), GetParam().Text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, GermanReason,
    ::testing::Values(TReason{"missing", ENOENT, "Datei oder Ordner nicht gefunden"},
                      TReason{"forbidden", EACCES, "Keine Berechtigung"},
                      TReason{"diskFull", ENOSPC, "Kein Platz mehr auf dem Datenträger"},
                      TReason{"readOnly", EROFS, "Der Datenträger ist schreibgeschützt"},
                      TReason{"folder", EISDIR, "Ist ein Ordner"},
                      TReason{"linkLoop", ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
                      TReason{"fifo", platform::NotARegularFile,
                              "Keine gewöhnliche Datei, sondern eine FIFO, ein Gerät oder ein Socket"}),
    [](const auto& info) { return std::string(info.param.Name); });

// EPROTO has no row in the table above, so the result falls back to strerror's text followed by
// the number, which on Linux ends in "(Fehler 71)".
TEST(GermanReason, AnErrorWithoutOurTextKeepsTheSystemsTextAndItsNumber) {
    EXPECT_EQ(platform::SystemErrorText(EPROTO),
              std::string(std::strerror(EPROTO)) + " (Fehler " + std::to_string(EPROTO) + ")");
}

} // namespace
