#pragma once
// Drag-and-drop reordering of a bound list. One row per element, identified by the
// element's identity (`id`, or the text itself for plain texts). A drag that starts on a
// row while the pointer is over the row's drag handle (`MyDragAndDropForEachDragHandle`)
// records the element as `draggedItem` and carries the plain text "42"; a drag started
// elsewhere on the row carries nothing. While a drag carrying text passes over another
// row, the dragged element moves to that row's place at once, so the order is final when
// the user lets go.
//
//   MyDragAndDropForEach<RuleEntryIdentifiable>(rulesBinding, [&](Binding<RuleEntryIdentifiable>
//   rule) {
//       MyDragAndDropForEachDragHandle([&] { platform::ui::Image("icon-drag-handle"); });
//       ...
//   });
//
// Two details kept on purpose: a row's handle state starts as "over the handle" and
// follows the handle only from the handle's first change, as the row's hover state does
// on the platform; and the handle state that counts is the one at the press that starts
// the drag (the pointer has left a 16-point handle by the time a drag is recognised).
//
// The row takes the presses that its controls leave: a press on a picker or a field is
// theirs, a press on the handle or on empty parts of the row is the row's.
// Editor's thread, inside a frame.

#include "platform/ui/Context.hpp"
#include "platform/ui/DragAndDrop.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Environment.hpp"
#include "toolkit/Binding.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivane::toolkit {

// The identity of a list element: its `id`, or the text itself.
template <class T> const auto& identityOf(const T& element) {
    return element.id;
}
inline const std::string& identityOf(const std::string& text) {
    return text;
}

// Whether the pointer is over a drag handle inside a row; any true wins.
struct DraggedPreferenceKey {
    using Value = bool;
    static Value defaultValue() { return false; }
    static void reduce(Value& value, const std::function<Value()>& next) {
        if (!value) value = next();
    }
};

inline constexpr const char* dragPayloadText = "42";

template <class F> void MyDragAndDropForEachDragHandle(F&& content) {
    auto& dragged = platform::ui::viewState<bool>(
        platform::ui::nextViewId("MyDragAndDropForEachDragHandle"), false);
    ImGui::BeginGroup();
    std::forward<F>(content)();
    ImGui::EndGroup();
    dragged = platform::ui::pointerOver(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    platform::ui::publishPreference<DraggedPreferenceKey>(dragged);
}

// The drop handler of one row.
template <class T> struct MyDragAndDropDropDelegate : platform::ui::DropDelegate {
    T item;
    Binding<std::optional<T>> draggedItem;
    Binding<std::vector<T>> items;

    MyDragAndDropDropDelegate(T i, Binding<std::optional<T>> d, Binding<std::vector<T>> l)
        : item(std::move(i)), draggedItem(std::move(d)), items(std::move(l)) {}

    void dropEntered() override {
        std::optional<T> dragged = draggedItem.get();
        if (!dragged || identityOf(*dragged) == identityOf(item)) return;
        std::vector<T> list = items.get();
        auto byId = [](const T& wanted) {
            return [&wanted](const T& e) { return identityOf(e) == identityOf(wanted); };
        };
        auto fromIt = std::find_if(list.begin(), list.end(), byId(*dragged));
        auto toIt = std::find_if(list.begin(), list.end(), byId(item));
        // The dragged element or this row's may be gone (deleted meanwhile): nothing moves.
        if (fromIt == list.end() || toIt == list.end()) return;
        auto from = fromIt - list.begin(), to = toIt - list.begin();
        T moving = std::move(list[static_cast<size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(moving));
        items.set(std::move(list));
    }
    bool performDrop() override { return true; }
};

namespace detail {
struct DragRowState {
    bool hover = true;          // follows the handle's published value from its first change
    bool lastPublished = false; // the preference's previous combined value
    bool hoverAtPress = true;   // `hover` when the row was pressed: the drag starts there
};
// Makes the row's rectangle an item that takes presses, and returns its state.
DragRowState& dragRow(ImGuiID rowId, const ImRect& rect, bool published);
} // namespace detail

template <class T, class Content>
void MyDragAndDropForEach(const Binding<std::vector<T>>& items, Content&& content) {
    namespace ui = platform::ui;
    ImGuiID listId = ui::nextViewId("MyDragAndDropForEach");
    auto& dragged = ui::viewState<std::optional<T>>(listId);
    ui::Context* context = ui::Context::current();
    // The state is re-found at each use: a write to the list may run in the same frame.
    Binding<std::optional<T>> draggedItem(
        [context, listId] { return context->template viewState<std::optional<T>>(listId); },
        [context, listId](std::optional<T> v) {
            context->template viewState<std::optional<T>>(listId) = std::move(v);
        });
    (void)dragged;

    ImGui::PushOverrideID(listId);
    const std::vector<T> snapshot = items.get();
    for (const T& element : snapshot) {
        auto id = identityOf(element);
        std::size_t hash = std::hash<std::decay_t<decltype(id)>>{}(id);
        ImGui::PushID(reinterpret_cast<const char*>(&hash),
                      reinterpret_cast<const char*>(&hash + 1));
        // Reads go through `read` and `peek`, so a row that reads its element every frame
        // does not copy the whole list each time.
        Binding<T> elementBinding(
            [items, id, element] {
                return items.read([&](const std::vector<T>& list) {
                    for (const T& e : list)
                        if (identityOf(e) == id) return e;
                    return element;
                });
            },
            [items, id](T value) {
                std::vector<T> list = items.get();
                for (T& e : list)
                    if (identityOf(e) == id) {
                        e = std::move(value);
                        items.set(std::move(list));
                        return;
                    }
            },
            [items, id]() -> const T* {
                const std::vector<T>* list = items.peek();
                if (!list) return nullptr;
                for (const T& e : *list)
                    if (identityOf(e) == id) return &e;
                return nullptr;
            });
        ImGui::BeginGroup();
        bool published =
            ui::collectPreference<DraggedPreferenceKey>([&] { content(elementBinding); });
        ImGui::EndGroup();
        ImRect rowRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        detail::DragRowState& row = detail::dragRow(ImGui::GetID("##row"), rowRect, published);
        ui::dragSource([&]() -> std::optional<std::string> {
            if (!row.hoverAtPress) return std::nullopt;
            draggedItem.set(element);
            return std::string(dragPayloadText);
        });
        MyDragAndDropDropDelegate<T> delegate(element, draggedItem, items);
        ui::dropTarget(delegate);
        ImGui::PopID();
    }
    ImGui::PopID();
}

} // namespace tessivane::toolkit
