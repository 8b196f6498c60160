/*
 * Drives an ImGui context without a window for UI tests. The constructor makes that context
 * current, records the elements each frame draws and makes this thread the main queue's main
 * thread. Every input method queues events and then settles, running frames until the context
 * reports nothing left to draw; lookups read the elements recorded in the last frame.
 */
#include "support/ui/Headless.hpp"

#include "platform/dispatch/MainQueue.hpp"

#include <thread>
#include <utility>

namespace tessivane::platform::ui {

Headless::Headless(ImVec2 size) : size_(size) {
    previous_ = ImGui::GetCurrentContext();
    context_.makeCurrent();
    context_.setRecordElements(true);
    mainQueue().setMainThread(std::this_thread::get_id());
}

Headless::~Headless() {
    // Puts back the context that was current before, or none when that was this one.
    ImGui::SetCurrentContext(previous_ == context_.imgui() ? nullptr : previous_);
}

void Headless::frame() {
    // Each frame advances a fixed 1/60 s; with no view an empty one is drawn.
    context_.frame(
        size_, 1.0 / 60.0, view_ ? view_ : [] {});
}

void Headless::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Work posted to the main queue runs before each frame, so its effects are drawn in it.
        mainQueue().drain();
        frame();
    }
}

void Headless::settle() {
    // At least one frame, so that a change a test made to its model directly shows.
    context_.setNeedsDisplay();
    // At most 200 rounds, so a view that never goes idle cannot hang a test; a round ends the loop
    // once idle returns 0.
    for (int i = 0; i < 200; ++i) {
        if (context_.idle(1, [&] { frame(); }) == 0) break;
    }
}

int Headless::idle(int maxFrames) {
    return context_.idle(maxFrames, [&] { frame(); });
}

void Headless::moveTo(ImVec2 p) {
    context_.input().push(InputEvent::move(p));
    settle();
}

void Headless::press(ImVec2 p) {
    context_.input().push(InputEvent::move(p));
    context_.input().push(InputEvent::mouse(0, true));
    settle();
}

void Headless::release() {
    context_.input().push(InputEvent::mouse(0, false));
    settle();
}

void Headless::click(ImVec2 p, int button) {
    moveTo(p);
    context_.input().push(InputEvent::mouse(button, true));
    settle();
    context_.input().push(InputEvent::mouse(button, false));
    settle();
}

void Headless::clickHeld(ImVec2 p, int heldFrames, int button) {
    context_.input().push(InputEvent::move(p));
    context_.input().push(InputEvent::mouse(button, true));
    // The held frames come after the press frame: heldFrames = 2 draws 3 frames before the
    // release.
    step(1 + heldFrames); // the press takes one frame of its own
    context_.input().push(InputEvent::mouse(button, false));
    settle();
}

void Headless::drag(ImVec2 from, ImVec2 to, int steps) {
    press(from);
    // From (0, 0) to (10, 0) in 2 steps moves to (5, 0), then (10, 0), each followed by a settle.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        moveTo(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    release();
}

void Headless::type(const std::string& utf8) {
    // One character at a time, each in frames of its own, as a person types: a field
    // that drops or reorders what arrives between its frames shows it here.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        // Bytes of the form 10xxxxxx continue a character, so "é" (0xC3 0xA9) is sent as one event
        // of 2 bytes.
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
            ++n;
        context_.input().push(InputEvent::typed(utf8.substr(i, n)));
        settle();
        i += n;
    }
}

void Headless::key(Key k) {
    context_.input().push(InputEvent::keyChange(k, true));
    context_.input().push(InputEvent::keyChange(k, false));
    settle();
}

void Headless::shortcut(Key k) {
    // Control goes down first and up last, wrapping the key's press and release.
    for (auto [changed, down] : {std::pair{Key::control, true}, std::pair{k, true},
                                 std::pair{k, false}, std::pair{Key::control, false}})
        context_.input().push(InputEvent::keyChange(changed, down));
    settle();
}

ImVec2 Headless::center(const std::string& label, bool* found) const {
    const ElementRecord* e = element(label);
    if (found) *found = e != nullptr;
    // A point far off-screen when the label is missing, so a click there hits nothing.
    return e ? e->rect.GetCenter() : ImVec2(-1000, -1000);
}

int Headless::indexOf(const std::string& label, int occurrence) const {
    const auto& all = context_.elements();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].label == label && occurrence-- == 0) return static_cast<int>(i);
    return -1;
}

const ElementRecord* Headless::valueAfter(const std::string& caption, int occurrence) const {
    const auto& all = context_.elements();
    int i = indexOf(caption, occurrence);
    if (i < 0 || static_cast<size_t>(i) + 1 >= all.size()) return nullptr;
    // The element recorded right after the caption, taken as the value it labels.
    return &all[static_cast<size_t>(i) + 1];
}

} // namespace tessivane::platform::ui
