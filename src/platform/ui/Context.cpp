#include "platform/ui/Context.hpp"

#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Spacing.hpp"

#include <algorithm>

namespace tessivane::platform::ui {

namespace detail {
std::vector<EnvironmentEntry>& environmentStack() {
    thread_local std::vector<EnvironmentEntry> stack;
    return stack;
}
std::vector<PreferenceEntry>& preferenceStack() {
    thread_local std::vector<PreferenceEntry> stack;
    return stack;
}
} // namespace detail

Context::Context() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // Every editor draws with the process's one font atlas (see Fonts).
    imgui_ = ImGui::CreateContext(Fonts::shared().atlas());
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.UserData = this;
    io.IniFilename = nullptr; // a plug-in writes no files of its own
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false; // a blinking caret would keep the editor drawing
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    io.BackendPlatformName = "tessivane-x11";
    io.BackendRendererName = "tessivane-gl";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    InputQueue::installKeyMap(io);
    io.ClipboardUserData = this;
    io.SetClipboardTextFn = [](void* data, const char* text) {
        auto* self = static_cast<Context*>(data);
        self->setClipboardText(self->standIns_.fromField(text ? text : ""));
    };
    io.GetClipboardTextFn = [](void* data) {
        auto* self = static_cast<Context*>(data);
        self->pasted_ = self->standIns_.toField(self->clipboardText());
        return self->pasted_.c_str();
    };

    // The platform's look: no frames or rounding of ImGui's own, spacing of 8 points.
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.WindowRounding = 0;
    style.FramePadding = ImVec2(0, 0);
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(defaultSpacing, defaultSpacing);
    style.ItemInnerSpacing = ImVec2(2, 2);
    style.ScrollbarSize = 8;
    style.ScrollbarRounding = 4;
    style.PopupRounding = 6;
    style.PopupBorderSize = 1;
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_FrameBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    if (previous) ImGui::SetCurrentContext(previous);
}

Context::~Context() {
    ImGui::DestroyContext(imgui_);
}

Context* Context::current() {
    if (!ImGui::GetCurrentContext()) return nullptr;
    return static_cast<Context*>(ImGui::GetIO().UserData);
}

void Context::makeCurrent() {
    ImGui::SetCurrentContext(imgui_);
}

ImGuiID Context::nextViewId(const char* kind) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiID parent = window->IDStack.back();
    int n = idCounters_[parent]++;
    ImGuiID seed = ImHashStr(kind, 0, parent);
    ImGuiID id = ImHashData(&n, sizeof n, seed);
    // ImGui forgets an active item whose id nobody kept alive in the frame after it was
    // pressed, so a button held down for longer than one frame (every real click: the
    // window draws settle frames after a press) would lose its release. ImGui's own
    // GetID keeps ids alive; ids made here must do the same.
    ImGui::KeepAliveID(id);
    return id;
}

void Context::frame(ImVec2 size, double deltaSeconds, const std::function<void()>& view) {
    makeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
    io.DeltaTime = static_cast<float>(std::max(deltaSeconds, 1e-4));
    io.MouseWheel = 0;
    io.MouseWheelH = 0;
    const bool tookInput = !input_.empty();
    input_.feed(io, standIns_);
    clock_.willDraw();
    statePosted_ = false;

    ++frameCount_;
    idCounters_.clear();
    elements_.clear();
    dropTargetSeenThisFrame = 0;

    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    constexpr ImGuiWindowFlags rootFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##root", nullptr, rootFlags);
    try {
        view();
    } catch (...) {
        // A view failed halfway: close what it opened (windows, groups, IDs, styles) and
        // end the frame, so that the next one can begin; the caller reports the failure.
        ImGui::ErrorCheckEndFrameRecover(nullptr);
        ImGui::Render();
        throw;
    }
    ImGui::End();
    // A drag that left every drop target forgets the last one entered, so coming back
    // to the same row enters it again.
    if (dropTargetSeenThisFrame == 0) dropTargetEntered = 0;
    ImGui::Render();

    // Views not drawn this frame lose their state.
    for (auto it = state_.begin(); it != state_.end();) {
        if (it->second.lastFrame != frameCount_)
            it = state_.erase(it);
        else
            ++it;
    }
    lastElements_.swap(elements_);
    unsettled_ = tookInput || statePosted_ || layoutPending();
    if (!input_.empty()) clock_.invalidate();
}

bool Context::layoutPending() const {
    const ImGuiContext& g = *imgui_;
    // An activation or release this frame: the item may draw differently from the next.
    if (g.ActiveId != g.ActiveIdPreviousFrame) return true;
    // Focus, keyboard navigation and activation requests take effect in the next frame.
    if (g.NavMoveSubmitted || g.NavMoveScoringItems || g.NavMoveForwardToNextFrame ||
        g.NavNextActivateId != 0 || g.NavInitRequest)
        return true;
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active) continue;
        // A window shown for the first time is measured while hidden, or is placed from
        // a size it only now learnt; a scroll asked for is applied in the next frame.
        if (window->Appearing || window->HiddenFramesCannotSkipItems > 0 ||
            window->HiddenFramesCanSkipItems > 0 || window->AutoFitFramesX > 0 ||
            window->AutoFitFramesY > 0 || window->ScrollTarget.x != FLT_MAX ||
            window->ScrollTarget.y != FLT_MAX)
            return true;
    }
    return false;
}

int Context::idle(int maxFrames, const std::function<void()>& draw) {
    if (mainQueue().drain() > 0) clock_.invalidate();
    if (!input_.empty()) clock_.invalidate();
    int frames = 0;
    while (frames < maxFrames && (clock_.needsFrame() || !input_.empty())) {
        draw();
        ++frames;
        if (!unsettled_ && input_.empty()) break;
        // The measurements the frame posted take effect before the next one.
        mainQueue().drain();
        clock_.invalidate();
    }
    return frames;
}

void Context::setClipboardText(const std::string& utf8) {
    if (clipboard_.setText)
        clipboard_.setText(utf8);
    else
        ownClipboard_ = utf8;
}

std::string Context::clipboardText() const {
    return clipboard_.text ? clipboard_.text() : ownClipboard_;
}

void Context::recordElement(ElementRecord record) {
    if (recordElements_) elements_.push_back(std::move(record));
}

const ElementRecord* Context::element(const std::string& label) const {
    for (auto it = lastElements_.rbegin(); it != lastElements_.rend(); ++it)
        if (it->label == label) return &*it;
    return nullptr;
}

std::vector<const ElementRecord*> Context::elementsNamed(const std::string& label) const {
    std::vector<const ElementRecord*> found;
    for (const auto& e : lastElements_)
        if (e.label == label) found.push_back(&e);
    return found;
}

void postToMainQueue(std::function<void()> block) {
    mainQueue().async(std::move(block));
}

void setNeedsDisplay() {
    if (Context* c = Context::current()) c->setNeedsDisplay();
}

void recordElement(std::string label, const ImRect& rect, ImU32 color, bool underlined) {
    Context* c = Context::current();
    if (c && c->recordsElements()) c->recordElement({std::move(label), rect, color, underlined});
}

} // namespace tessivane::platform::ui
