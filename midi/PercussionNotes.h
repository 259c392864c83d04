#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace midi {

// The General MIDI percussion notes the click can use, as the note lists show them: entry k is note
// k + 35, its number in two digits, a blank and the instrument.
constexpr int FirstPercussionNote = 35;
extern const std::array<std::string_view, 47> PercussionNoteEntries;

constexpr uint8_t DefaultNoteHigh = 76; // "76 High Wood Block"
constexpr uint8_t DefaultNoteLow = 77;  // "77 Low Wood Block"

// The note of a list entry: its first two characters as an integer (low 8 bits), or `defaultNote`
// when they are not one.
uint8_t NoteFromListEntry(std::string_view entry, uint8_t defaultNote);

} // namespace midi
