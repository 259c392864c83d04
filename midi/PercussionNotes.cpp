/*
 * Holds the display texts of the percussion notes and turns a chosen text back into its note
 * number, so the digits at the start of an entry are data and not just a label.
 */
#include "PercussionNotes.h"

#include <charconv>

namespace midi {

// Position and number must stay in step: entry 41 is note 35 + 41 = 76.
const std::array<std::string_view, 47> PercussionNoteEntries = {
    "35 Acoustic Base Drum",
    "36 Bass Drum 1",
    "37 Side Stick",
    "38 Acoustic Snare",
    "39 Hand Clap",
    "40 Electric Snare",
    "41 Low Florr Tom",
    "42 Closed Hihat",
    "43 High Floor Tom",
    "44 Pedal Hihat",
    "45 Low Tom",
    "46 Open Hihat",
    "47 Low Mid Tom",
    "48 High Mid Tom",
    "49 Crash Cymbal 1",
    "50 High Tom",
    "51 Ride Cymbal 1",
    "52 Chinese Cymbal",
    "53 Ride Bell",
    "54 Tambourine",
    "55 Splash Cymbal",
    "56 Cowbell",
    "57 Crash Cymbal 1",
    "58 Vibraslap",
    "59 Ride Cymbal 2",
    "60 High Bongo",
    "61 Low Bongo",
    "62 Mute High Conga",
    "63 Open High Conga",
    "64 Low Conga",
    "65 High Timbale",
    "66 Low Timbale",
    "67 High Agogo",
    "68 Low Agogo",
    "69 Cabasa",
    "70 Maracas",
    "71 Short Whistle",
    "72 Long Whistle",
    "73 Short Guiro",
    "74 Long Guiro",
    "75 Claves",
    "76 High Wood Block",
    "77 Low Wood Block",
    "78 Mute Cuica",
    "79 Open Cuica",
    "80 Mute Triangle",
    "81 Open Triangle",
};

uint8_t NoteFromListEntry(std::string_view entry, uint8_t defaultNote) {
    const std::string_view digits = entry.substr(0, 2);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The parse must use up all the characters taken: "76 High Wood Block" gives 76, but "5 Tom"
    // stops at the blank and gives the default, as does an empty entry.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return defaultNote;
    return static_cast<uint8_t>(value);
}

} // namespace midi
