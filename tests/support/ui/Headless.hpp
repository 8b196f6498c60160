#pragma once
// Drives a view without a window: a Context of its own, real ImGui input events fed
// frame by frame (move, click, type, keys, drags), and the main queue drained before
// every frame as the editor's idle call does. For tests of the toolkit and the editor.
//
//   Headless ui({500, 300});
//   ui.setView([&] { MyPicker(...); });
//   ui.settle();                       // lays out
//   ui.click(ui.center("Ch:"));        // then asserts on the model or ui.element(...)
//
// Thread: the test's thread, which becomes the main queue's thread.

#include "platform/ui/Context.hpp"

#include <functional>
#include <string>

namespace tessivane::platform::ui {

class Headless {
  public:
    explicit Headless(ImVec2 size = ImVec2(500, 300));
    ~Headless();

    Context& context() { return context_; }
    void setView(std::function<void()> view) { view_ = std::move(view); }
    void setSize(ImVec2 size) { size_ = size; }
    ImVec2 size() const { return size_; }

    // Draws exactly `frames` frames (draining the main queue before each).
    void step(int frames = 1);
    // Draws until the input is used up and the frame clock is idle (bounded).
    void settle();
    // One idle call as a window makes it: returns the number of frames drawn.
    int idle(int maxFrames = 4);

    // Input; each call settles afterwards.
    void moveTo(ImVec2 p);
    // A person's click: the pointer arrives, the button goes down and stays down while
    // the editor draws its settle frames, then comes up again.
    void click(ImVec2 p, int button = 0);
    // A click whose button stays down for exactly `heldFrames` frames after the frame of
    // the press; 0 is a program's click, press and release delivered together.
    void clickHeld(ImVec2 p, int heldFrames, int button = 0);
    void press(ImVec2 p); // button down
    void release();       // button up
    // Presses at `from`, moves to `to` in `steps` frames, releases.
    void drag(ImVec2 from, ImVec2 to, int steps = 8);
    // Types one character (code point) at a time, settling after each.
    void type(const std::string& utf8);
    void key(Key k);
    // A chord with Control held (Ctrl+V pastes), each change in a frame of its own.
    void shortcut(Key k);

    // The last drawn element with this label (text or image name), or null.
    const ElementRecord* element(const std::string& label) const { return context_.element(label); }
    // Its centre; fails the calling test through `found` being false when absent.
    ImVec2 center(const std::string& label, bool* found = nullptr) const;
    // The position of the n-th element with this label in draw order, or -1.
    int indexOf(const std::string& label, int occurrence = 0) const;
    // The element drawn right after a caption ("Ch:" → its value), or null.
    const ElementRecord* valueAfter(const std::string& caption, int occurrence = 0) const;

  private:
    void frame();
    Context context_;
    std::function<void()> view_;
    ImVec2 size_;
    ImGuiContext* previous_ = nullptr;
};

} // namespace tessivane::platform::ui
