#pragma once
// One editor's drawing context: its own ImGui context (an editor never shares one, so
// two editors in one host cannot see each other's state), its fonts, its input queue,
// the state of its views, its frame clock, and the bookkeeping of drag and drop.
//
// How a view is written on this layer
// -----------------------------------
// A view is a plain function that draws with ImGui and the toolkit, called once per
// frame inside the root window that `Context::frame` opens:
//
//   void counterView(Model& model) {
//       toolkit::withBackgroundColor(palette.background, [&] {
//           ImGui::TextUnformatted("Clicks:");
//           toolkit::MyTextButton("Add", [&] { model.count += 1; });
//       });
//   }
//
// - Layout follows ImGui: each piece reserves its size (ItemSize), registers its hit area
//   (ItemAdd), handles input (ButtonBehavior), then draws. Sizes are in points; 1 point
//   is 1 pixel at scale 1.
// - View state (a picker's open flag, a text input's edit state) lives in `viewState`,
//   keyed by the view's identity: its place among its siblings under the current ImGui ID
//   (`nextViewId`). Views that come and go, or rows of a list, push an ID of their own
//   (ImGui::PushID) so that their state follows them. State of a view that was not
//   drawn in the last frame is dropped, as a view that disappears loses its state.
// - Environment values and preferences: Environment.hpp. Popovers, alerts, scroll views,
//   drag and drop: their headers. Fonts and images: Fonts.hpp, Images.hpp.
// - Model changes that happen outside input (main-queue posts, timers) call
//   `setNeedsDisplay()`; the window draws only when something changed or input arrived.
//
// Thread: every operation here runs on the editor's thread (the main queue's drainer).

#include "platform/ui/Fonts.hpp"
#include "platform/ui/Input.hpp"
#include "platform/ui/StandInCharacters.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessivane::platform::ui {

// Whether a frame is due. Input, a main-queue task or an explicit request (also one made
// while a frame is drawn) asks for one frame at the next idle call; the idle call itself
// adds a frame only while the last one has not settled (see Context::idle), so an editor
// that only receives log records draws one frame per idle call, and none when nothing
// happens.
class FrameClock {
  public:
    void invalidate() { pending_ = true; }
    bool needsFrame() const { return pending_; }
    // A frame begins: requests from now on ask for the next one.
    void willDraw() { pending_ = false; }

  private:
    bool pending_ = true;
};

// A drawn element that tests (and people reading a frame dump) can find by its text or
// image name. Recorded only when `recordElements` is on.
struct ElementRecord {
    std::string label;
    ImRect rect;
    ImU32 color = 0;
    bool underlined = false;
};

class Context {
  public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context whose ImGui context is current, or null.
    static Context* current();

    void makeCurrent();
    ImGuiContext* imgui() const { return imgui_; }
    const Fonts& fonts() const { return Fonts::shared(); }
    InputQueue& input() { return input_; }
    FrameClock& clock() { return clock_; }
    // What the text fields hold in place of characters beyond ImGui's 16 bits.
    StandInCharacters& standIns() { return standIns_; }

    // The clipboard of the text fields (Ctrl+C, Ctrl+X, Ctrl+V), in plain UTF-8: the
    // context trades the fields' stand-ins on the way. A window hands in the system's
    // clipboard; without one (a headless editor) the context keeps its own.
    struct Clipboard {
        std::function<void(const std::string&)> setText;
        std::function<std::string()> text;
    };
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }
    void setClipboardText(const std::string& utf8);
    std::string clipboardText() const;

    // Draws one frame of `view` in a root window of `size` points filling the display.
    // Feeds at most one button or key change from the input queue first. An exception
    // from `view` ends the frame cleanly (the next one can begin) and is passed on.
    void frame(ImVec2 size, double deltaSeconds, const std::function<void()>& view);
    std::uint64_t frameCount() const { return frameCount_; }

    void setNeedsDisplay() { clock_.invalidate(); }
    // Whether the last frame left something that only the next frame shows (see idle).
    bool unsettled() const { return unsettled_; }
    // A view posted a change of its own state (a measurement) during this frame, or
    // placed itself from a size that turned out different: the next frame shows it right.
    void noteStatePosted() { statePosted_ = true; }

    // One idle call of the editor: runs what was posted to the main queue, then draws a
    // frame when one is due. It draws more, up to `maxFrames`, only while input is waiting
    // (each frame takes at most one button or key change) or the last frame has not
    // settled: the frame after input, a view's measured size that changed, a popover that
    // appeared and is measured first, focus, an activation or a scroll that takes effect
    // in the next frame. What is left over is due at the next call. `draw` draws one frame
    // (the window wraps `frame` with its renderer). Returns the number of frames drawn.
    int idle(int maxFrames, const std::function<void()>& draw);

    // View state by identity; see the header comment.
    template <class T> T& viewState(ImGuiID id, T initial = T{}) {
        auto& slot = state_[id];
        slot.lastFrame = frameCount_;
        if (!slot.value.has_value() || slot.value.type() != typeid(T))
            slot.value = std::move(initial);
        return std::any_cast<T&>(slot.value);
    }
    bool hasViewState(ImGuiID id) const { return state_.count(id) != 0; }
    // The state of a view if it still exists (for main-queue posts that arrive later).
    template <class T> T* existingViewState(ImGuiID id) {
        auto it = state_.find(id);
        if (it == state_.end()) return nullptr;
        return std::any_cast<T>(&it->second.value);
    }
    // Expires when the context goes away; posts hold it weakly.
    std::weak_ptr<Context*> lifetime() const { return alive_; }
    ImGuiID nextViewId(const char* kind);

    // Drag-and-drop bookkeeping (DragAndDrop.cpp).
    ImGuiID dropTargetEntered = 0;
    ImGuiID dropTargetSeenThisFrame = 0;

    // Element records, for tests.
    void setRecordElements(bool on) { recordElements_ = on; }
    bool recordsElements() const { return recordElements_; }
    void recordElement(ElementRecord record);
    const std::vector<ElementRecord>& elements() const { return lastElements_; }
    // The last recorded element with this label, or null.
    const ElementRecord* element(const std::string& label) const;
    std::vector<const ElementRecord*> elementsNamed(const std::string& label) const;

  private:
    bool layoutPending() const;

    struct StateSlot {
        std::any value;
        std::uint64_t lastFrame = 0;
    };
    ImGuiContext* imgui_ = nullptr;
    std::shared_ptr<Context*> alive_ = std::make_shared<Context*>(this);
    InputQueue input_;
    FrameClock clock_;
    StandInCharacters standIns_;
    Clipboard clipboard_;
    std::string ownClipboard_; // without a system clipboard
    std::string pasted_;       // what ImGui reads after a paste, in stand-ins
    std::unordered_map<ImGuiID, StateSlot> state_;
    std::unordered_map<ImGuiID, int> idCounters_;
    std::uint64_t frameCount_ = 0;
    bool unsettled_ = false;
    bool statePosted_ = false;
    bool recordElements_ = false;
    std::vector<ElementRecord> elements_;
    std::vector<ElementRecord> lastElements_;
};

void postToMainQueue(std::function<void()> block);

// Shorthands for the current context.
template <class T> T& viewState(ImGuiID id, T initial = T{}) {
    return Context::current()->viewState<T>(id, std::move(initial));
}
inline ImGuiID nextViewId(const char* kind) {
    return Context::current()->nextViewId(kind);
}
void setNeedsDisplay();

// Posts to the main queue a change of the state of view `id` of the current context;
// nothing happens when the context or the view is gone by then.
template <class T, class F> void postStateChange(ImGuiID id, F change) {
    Context* context = Context::current();
    if (!context) return;
    std::weak_ptr<Context*> alive = context->lifetime();
    context->noteStatePosted();
    postToMainQueue([alive, id, change]() mutable {
        auto token = alive.lock();
        if (!token) return;
        Context* c = *token;
        if (T* state = c->existingViewState<T>(id)) {
            change(*state);
            c->setNeedsDisplay();
        }
    });
}
void recordElement(std::string label, const ImRect& rect, ImU32 color, bool underlined = false);

} // namespace tessivane::platform::ui
