/*
 * Turns an errno value into text for the user by searching a fixed table of German texts and
 * falling back on strerror for the rest.
 */
#include "ErrorText.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct TErrorText {
    int Error;
    const char* Text;
};

// Keyed by the errno constants, as their numbers differ between platforms. The order does not
// matter, because the table is searched from the front until a number matches.
constexpr TErrorText GermanTexts[] = {
    {EPERM, "Die Operation ist nicht erlaubt"},
    {ENOENT, "Datei oder Ordner nicht gefunden"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENOEXEC, "Das Programm kann nicht ausgeführt werden"},
    {ENOMEM, "Nicht genug Speicher"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Das Gerät oder die Datei ist belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Verschieben über Dateisystemgrenzen hinweg ist nicht möglich"},
    {ENOTDIR, "Ist kein Ordner"},
    {EISDIR, "Ist ein Ordner"},
    {EINVAL, "Ungültiges Argument"},
    {EMFILE, "Zu viele offene Dateien"},
    {ETXTBSY, "Die Programmdatei ist belegt"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENOSPC, "Kein Platz mehr auf dem Datenträger"},
    {EROFS, "Der Datenträger ist schreibgeschützt"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ENOTEMPTY, "Der Ordner ist nicht leer"},
    {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
    {EDQUOT, "Das Speicherkontingent ist überschritten"},
};

} // namespace

std::string SystemErrorText(int error) {
    for (const TErrorText& known : GermanTexts)
        if (known.Error == error)
            return known.Text;
    // The number keeps the error identifiable whatever language strerror answers in: a text T for
    // error 9 becomes "T (Fehler 9)".
    return std::string(std::strerror(error)) + " (Fehler " + std::to_string(error) + ")";
}

} // namespace platform
