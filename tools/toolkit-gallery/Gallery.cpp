/*
 * Draws the toolkit gallery once per frame: a row of palette swatches, then two columns of sample
 * widgets side by side, all bound to the fields of one GalleryModel that the caller keeps between
 * frames. drawGallery opens click-overlay, size-category and background-color scopes around the
 * content, so the helpers inside can read clicks(), sizeCategory() and palette(). Widgets write
 * user changes back into the model through Binding::of. The alert is issued after those scopes
 * close, and model.alertShown drives it: "Show alert" sets the flag and the alert's OK clears it.
 */
#include "Gallery.hpp"

#include "platform/ui/Alert.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "support/PaletteColors.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/MyDragAndDropForEach.hpp"
#include "toolkit/MyIconButton.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MySizeCategory.hpp"
#include "toolkit/MyTextButton.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/MyWrappingHStack.hpp"
#include "toolkit/Palette.hpp"

#include <charconv>

namespace tessivane::toolkit::gallery {

namespace ui = platform::ui;

namespace {

// Parses a velocity from text. Any input that is not entirely a non-negative decimal integer gives
// 64, and that includes overflow. Larger values are clamped to 127, so "200" gives 127, while
// "12a" and "-5" both give 64.
struct VelocityFormatter {
    using T = int;
    bool operator==(const VelocityFormatter&) const = default;
    std::string format(const int& v) const { return std::to_string(v); }
    int parse(std::string_view text) const {
        int v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v < 0) return 64;
        return v > 127 ? 127 : v;
    }
};

struct NameFormatter {
    using T = std::string;
    bool operator==(const NameFormatter&) const = default;
    std::string format(const std::string& v) const { return v; }
    std::string parse(std::string_view text) const { return std::string(text); }
};

// Builds a note label from n / 12 - 2 as the octave. For example, 61 gives "61 (C♯3)", the same
// text that is hard-coded in the wrapping row, and 0 gives "0 (C-2)". n must be non-negative,
// because a negative n would index before names; callers pass 0 to 127.
std::string noteName(int n) {
    static const char* names[] = {"C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"};
    return std::to_string(n) + " (" + names[n % 12] + std::to_string(n / 12 - 2) + ")";
}

void heading(const char* text) {
    ImGui::PushFont(ui::Context::current()->fonts().font(ui::TextStyle::headline));
    ImGui::PushStyleColor(ImGuiCol_Text, palette().primaryText.colorVec());
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// Draws in screen coordinates at the fixed GalleryLayout positions, so the screenshot test can
// sample them. The code reads colors[0] to colors[15], so paletteColors must return at least 16
// entries.
void swatches() {
    const Palette p = palette();
    const auto colors = testsupport::paletteColors(p);
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 origin(GalleryLayout::swatchLeft, GalleryLayout::swatchTop);
    // Swatch i has its left edge at 16 + 26 * i, which leaves a 4 px gap between the 22 px
    // squares. For example, swatch 15 starts at x = 406.
    for (int i = 0; i < 16; ++i) {
        ImVec2 min = origin + ImVec2(static_cast<float>(i) * GalleryLayout::swatchStep, 0);
        list->AddRectFilled(min, min + ImVec2(GalleryLayout::swatchSize, GalleryLayout::swatchSize),
                            colors[i].color());
        list->AddRect(min, min + ImVec2(GalleryLayout::swatchSize, GalleryLayout::swatchSize),
                      p.borders.color());
    }
    // Moves the cursor 8 px below the swatch row, because drawing with the draw list does not
    // advance the layout cursor.
    ImGui::SetCursorScreenPos(origin + ImVec2(0, GalleryLayout::swatchSize + 8));
}

void leftColumn(GalleryModel& model) {
    Palette p = palette();
    heading("Buttons");
    inputColor(p.borders, [&] {
        for (const char* icon :
             {"icon-import", "icon-export", "icon-drag-handle", "icon-picker-open", "icon-more",
              "icon-arrow-down", "icon-arrow-up", "icon-clear"}) {
            MyIconButton(icon, [&] { ++model.iconTaps; });
            ImGui::SameLine(0, 8);
        }
        ImGui::NewLine();
    });
    inputColor(p.secondaryText, [&] {
        MyTextButton("Send", [&] { ++model.sends; });
        ImGui::SameLine(0, 8);
        MyTextButton("Show alert", [&] { model.alertShown = true; });
    });
    ImGui::Text("Icon taps: %d, sends: %d", model.iconTaps, model.sends);
    ImGui::PushStyleColor(ImGuiCol_Text, p.secondaryText.colorVec());
    ui::Image("maker-logo", 0.1f);
    ImGui::PopStyleColor();

    heading("Pickers");
    // Channel values run 0 to 15 but are labelled "1" to "16".
    OptionList<int> channels;
    for (int c = 0; c < 16; ++c)
        channels.push_back({c, std::to_string(c + 1)});
    inputColor(p.channelInput,
               [&] { MyPicker<int>("Ch", channels, Binding<int>::of(model.channel)); });
    OptionList<int> notes;
    // The options list notes from highest to lowest, 127 down to 0.
    for (int n = 127; n >= 0; --n)
        notes.push_back({n, noteName(n)});
    inputColor(p.midi2dByteInput,
               [&] { MyPicker<int>("Note", notes, Binding<int>::of(model.note)); });
    // model.ruleKind starts at -1, which matches none of these four values.
    OptionList<int> kinds{
        {0, "Note On"}, {1, "Note Off"}, {2, "Control Change"}, {3, "Program Change"}};
    inputColor(p.primaryText,
               [&] { MyPicker<int>("Add new", kinds, Binding<int>::of(model.ruleKind)); });

    heading("Text inputs");
    // Only four velocities are offered as presets, but the text itself can hold any value that
    // VelocityFormatter::parse accepts.
    OptionList<int> velocities{{0, "0 (off)"}, {64, "64"}, {100, "100"}, {127, "127 (max)"}};
    inputColor(p.midi3dByteInput, [&] {
        MyTextInput<VelocityFormatter>("Vel", Binding<int>::of(model.velocity), "64", velocities,
                                       VelocityFormatter{});
    });
    inputColor(p.secondaryText, [&] {
        MyTextInput<NameFormatter>(std::nullopt, Binding<std::string>::of(model.name), "Name", {},
                                   NameFormatter{});
    });
}

void rightColumn(GalleryModel& model) {
    Palette p = palette();
    heading("Reorder by the handle");
    MyDragAndDropForEach<GalleryItem>(
        Binding<std::vector<GalleryItem>>::of(model.items), [&](Binding<GalleryItem> item) {
            ImGui::BeginGroup();
            highlight(HighlightStyle(p.borders), [&] {
                MyDragAndDropForEachDragHandle([] { ui::Image("icon-drag-handle"); });
            });
            ImGui::SameLine(0, 8);
            ImGui::PushStyleColor(ImGuiCol_Text, p.primaryText.colorVec());
            // Each row is labelled with the item's own id, so dragging a row visibly carries "Rule
            // A" and the others to their new places.
            ImGui::TextUnformatted(("Rule " + item.get().id).c_str());
            ImGui::PopStyleColor();
            ImGui::SameLine(0, 0);
            // The fixed 120 × 16 spacer pads each row to a common minimum width and height,
            // whatever the label's length.
            ImGui::Dummy(ImVec2(120, 16));
            ImGui::EndGroup();
        });

    heading("Wrapping row");
    OptionList<int> channels;
    for (int c = 0; c < 16; ++c)
        channels.push_back({c, std::to_string(c + 1)});
    // Each closure is one item of the row. The items bound with Binding::constant show a fixed
    // value that no pick can change.
    MyWrappingHStack(
        Size{6, 4}, true,
        [&] {
            inputColor(p.typeInput, [&] {
                MyPicker<int>(std::nullopt, {{0, "Note On"}}, Binding<int>::constant(0));
            });
        },
        [&] {
            inputColor(p.channelInput,
                       [&] { MyPicker<int>("Ch", channels, Binding<int>::of(model.channel)); });
        },
        [&] {
            inputColor(p.midi2dByteInput, [&] {
                MyPicker<int>("Note", {{61, "61 (C♯3)"}}, Binding<int>::constant(61));
            });
        },
        [&] {
            inputColor(p.midi3dByteInput, [&] {
                MyTextInput<VelocityFormatter>("Vel", Binding<int>::of(model.velocity), "64", {},
                                               VelocityFormatter{});
            });
        },
        [&] {
            inputColor(p.delayInput, [&] {
                MyPicker<int>("Delay", {{0, "0 ms"}}, Binding<int>::constant(0));
            });
        });

    heading("Environment");
    ImGui::PushStyleColor(ImGuiCol_Text, p.secondaryText.colorVec());
    // Index 0 is an empty label, and 1 to 4 name the categories. rawValue(sizeCategory()) must
    // stay within 0 to 4.
    static const char* categories[] = {"", "small", "medium", "large", "extraLarge"};
    ImGui::Text("Size category: %s", categories[rawValue(sizeCategory())]);
    ImGui::Text("Clicks: %lld", static_cast<long long>(clicks()));
    ImGui::PopStyleColor();
}

} // namespace

void drawGallery(GalleryModel& model) {
    withClickOverlay([&] {
        withSizeCategory([&] {
            withBackgroundColor(palette().background, [&] {
                // Takes the size and origin before anything is drawn, so the fill covers the whole
                // free region and the closing spacer can span the same area.
                ImVec2 size = ImGui::GetContentRegionAvail();
                ImVec2 origin = ImGui::GetCursorScreenPos();
                ImGui::GetWindowDrawList()->AddRectFilled(origin, origin + size,
                                                          palette().background.color());
                ImGui::SetCursorScreenPos(origin + ImVec2(16, 16));
                ImGui::BeginGroup();
                heading("Palette");
                swatches();
                ImGui::BeginGroup();
                leftColumn(model);
                ImGui::EndGroup();
                // Places the right column beside the left one with a 40 px gap. The two inner
                // groups let each column stack its widgets vertically on its own.
                ImGui::SameLine(0, 40);
                ImGui::BeginGroup();
                rightColumn(model);
                ImGui::EndGroup();
                ImGui::EndGroup();
                // The rest of the window belongs to the overlay too.
                ImGui::SetCursorScreenPos(origin);
                ImGui::Dummy(size);
            });
        });
    });
    // Called on every frame outside the scopes; whether the alert is showing follows
    // model.alertShown.
    ui::Alert("gallery-alert", model.alertShown, "Error", "This is what an alert looks like.", "OK",
              [&] { model.alertShown = false; });
}

} // namespace tessivane::toolkit::gallery
