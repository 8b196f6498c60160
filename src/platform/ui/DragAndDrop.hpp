#pragma once
// Drag and drop with a plain-text payload, on ImGui's drag-and-drop payloads.
//
// A drag source is the item drawn last (it must have an ID and become active on a press,
// e.g. through ButtonBehavior); when the pointer drags it past the threshold, `provide`
// is called once and gives the payload: a text, or nothing for an empty provider that
// carries no data (no drop target accepts it).
//
// A drop target is also the item drawn last; it accepts plain text and passes the
// drag's events to a `DropDelegate`: `dropEntered` when a drag carrying text first
// comes over it, `performDrop` when the text is dropped on it. Validation, updates and
// leaving keep the default behaviour (accept, nothing, nothing).
//
// Thread: the editor's thread, inside a frame.

#include <functional>
#include <optional>
#include <string>

namespace tessivane::platform::ui {

inline constexpr const char* plainTextType = "text/plain";

struct DropDelegate {
    virtual ~DropDelegate() = default;
    virtual bool validateDrop() { return true; }
    virtual void dropEntered() {}
    virtual void dropUpdated() {}
    virtual void dropExited() {}
    virtual bool performDrop() = 0;
};

// Returns whether a drag from this source is in progress.
bool dragSource(const std::function<std::optional<std::string>()>& provide);
void dropTarget(DropDelegate& delegate);

// The text of the drag in progress, if it carries text.
std::optional<std::string> draggedText();

} // namespace tessivane::platform::ui
