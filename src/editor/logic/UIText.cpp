/*
 * Formats note labels and builds the controller-name options. Note names come from a twelve-entry
 * table indexed by the note modulo 12. All 128 controller names start as "Reserved", and the named
 * ones are written over them before the labelled list is built once in a static.
 */
#include "editor/logic/UIText.hpp"

#include <array>

namespace tessivane::editor {

std::string noteLabel(std::uint8_t note) {
    static constexpr std::array<std::string_view, 12> names = {
        "C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"};
    // Integer division gives the octave, offset by two. Note 60 gives 60/12 - 2 = 3, and 60 % 12 =
    // 0 gives "C", so "60 (C3)". Note 127 gives 10 - 2 = 8 and index 7, so "127 (G8)".
    const int octave = note / 12 - 2;
    return std::to_string(note) + " (" + std::string(names[note % 12]) + std::to_string(octave) +
           ")";
}

const toolkit::OptionList<std::uint8_t>& controllerNameOptions() {
    static const toolkit::OptionList<std::uint8_t> options = [] {
        std::array<std::string_view, 128> names;
        // Every slot starts as "Reserved", so numbers absent from the named table still get a
        // label.
        names.fill("Reserved");
        const std::pair<int, std::string_view> named[] = {
            {0, "Bank MSB"},
            {1, "Modulation"},
            {2, "Breath"},
            {4, "Foot Control"},
            {5, "Portamento Time"},
            {6, "Data MSB"},
            {7, "Volume"},
            {8, "Balance"},
            {10, "Pan"},
            {11, "Expression"},
            {12, "Effect #1 MSB"},
            {13, "Effect #2 MSB"},
            {16, "General Slider #1"},
            {17, "General Slider #2"},
            {18, "General Slider #3"},
            {19, "General Slider #4"},
            {32, "Bank LSB"},
            {33, "Modulation LSB"},
            {34, "Breath LSB"},
            {36, "Foot Control LSB"},
            {37, "Portamento Time LSB"},
            {38, "Data LSB"},
            {39, "Volume LSB"},
            {40, "Balance LSB"},
            {42, "Pan LSB"},
            {43, "Expression LSB"},
            {44, "Effect #1 LSB"},
            {45, "Effect #2 LSB"},
            {64, "Sustain"},
            {65, "Portamento"},
            {66, "Sostenuto"},
            {67, "Soft Pedal"},
            {68, "Legato"},
            {69, "Hold 2"},
            {70, "Sound Variation"},
            {71, "Timbre"},
            {72, "Release Time"},
            {73, "Attack Time"},
            {74, "Brightness"},
            {75, "SoundControl #6"},
            {76, "SoundControl #7"},
            {77, "SoundControl #8"},
            {78, "SoundControl #9"},
            {79, "SoundControl #10"},
            {80, "General Button #1"},
            {81, "General Button #2"},
            {82, "General Button #3"},
            {83, "General Button #4"},
            {91, "Reverb"},
            {92, "Tremolo Depth"},
            {93, "Chorus Send Level"},
            {94, "Celetste Detune Depth"},
            {95, "Phaser Depth"},
            {96, "Data Increment"},
            {97, "Data Decrement"},
            {98, "Non-Reg. LSB"},
            {99, "Non-Reg. MSB"},
            {100, "Reg.Par. LSB"},
            {101, "Reg.Par. MSB"},
            {120, "All Sound Off"},
            {121, "All Controllers Off"},
            {122, "Local Control"},
            {123, "All Notes Off"},
            {124, "Omni Mode Off"},
            {125, "Omni Mode On"},
            {126, "Mono Mode On"},
            {127, "Poly Mode On"},
        };
        // Overwrites the default for each named number; the views point at literals, so they
        // outlive this table.
        for (const auto& [n, name] : named)
            names[static_cast<std::size_t>(n)] = name;
        toolkit::OptionList<std::uint8_t> list;
        list.reserve(128);
        // Adds one entry per number 0..127 in order, so an entry's position equals its controller
        // number. The label copies the name, as in "7 = Volume".
        for (int n = 0; n < 128; ++n)
            list.push_back(
                {static_cast<std::uint8_t>(n), std::to_string(n) + " = " + std::string(names[n])});
        return list;
    }();
    return options;
}

} // namespace tessivane::editor
