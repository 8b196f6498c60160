/*
 * Maps ImGui's drag-and-drop payloads to plain text. dragSource asks its provider once per drag,
 * dropTarget accepts only plain text and passes hover and release to a DropDelegate, and
 * draggedText reads the drag in progress. The current Context's two drag fields record which
 * target the drag is over, so the first frame over a target calls dropEntered and later frames
 * call dropUpdated.
 */
#include "platform/ui/DragAndDrop.hpp"

#include "platform/ui/Context.hpp"

namespace tessivane::platform::ui {

namespace {
// A payload type that no drop target accepts: a provider that gives nothing still drags, but
// nothing can drop it.
constexpr const char* emptyType = "tessivane/empty";
}

bool dragSource(const std::function<std::optional<std::string>()>& provide) {
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) return false;
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    // ImGui clears the payload when a drag begins, which leaves its frame count at -1, so this
    // branch runs once per drag.
    if (payload && payload->DataFrameCount == -1) {
        // The first frame of this drag: ask for the payload once.
        std::optional<std::string> text = provide();
        // An empty text is stored with no data and size 0 but still as plain text, so targets
        // accept it.
        if (text)
            ImGui::SetDragDropPayload(plainTextType, text->empty() ? nullptr : text->data(),
                                      text->size());
        else
            ImGui::SetDragDropPayload(emptyType, nullptr, 0);
    } else if (payload) {
        // Keep the payload alive for this frame without asking again.
        ImGui::SetDragDropPayload(payload->DataType, payload->Data,
                                  static_cast<size_t>(payload->DataSize), ImGuiCond_Once);
    }
    ImGui::EndDragDropSource();
    return true;
}

void dropTarget(DropDelegate& delegate) {
    if (!ImGui::BeginDragDropTarget()) return;
    Context* context = Context::current();
    ImGuiID id = ImGui::GetItemID();
    // AcceptBeforeDelivery returns the payload on every frame the drag hovers, not only on
    // release, so entering can be told from updating; IsDelivery then marks the release frame.
    const ImGuiPayload* payload =
        ImGui::AcceptDragDropPayload(plainTextType, ImGuiDragDropFlags_AcceptBeforeDelivery |
                                                        ImGuiDragDropFlags_AcceptNoDrawDefaultRect);
    if (payload) {
        if (context) {
            context->dropTargetSeenThisFrame = id;
            if (context->dropTargetEntered != id) {
                context->dropTargetEntered = id;
                if (delegate.validateDrop()) delegate.dropEntered();
            } else {
                delegate.dropUpdated();
            }
        }
        if (payload->IsDelivery()) delegate.performDrop();
    }
    ImGui::EndDragDropTarget();
}

std::optional<std::string> draggedText() {
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (!payload || !payload->IsDataType(plainTextType)) return std::nullopt;
    return std::string(static_cast<const char*>(payload->Data),
                       static_cast<size_t>(payload->DataSize));
}

} // namespace tessivane::platform::ui
