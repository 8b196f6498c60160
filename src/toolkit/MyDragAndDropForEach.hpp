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
#include <type_traits>
#include <unordered_map>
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
    using Identity = std::decay_t<decltype(identityOf(std::declval<const T&>()))>;
    Identity item; // the row's element, by identity
    Binding<std::optional<T>> draggedItem;
    Binding<std::vector<T>> items;

    MyDragAndDropDropDelegate(Identity i, Binding<std::optional<T>> d, Binding<std::vector<T>> l)
        : item(std::move(i)), draggedItem(std::move(d)), items(std::move(l)) {}

    void dropEntered() override {
        const std::optional<Identity> dragged =
            draggedItem.read([](const std::optional<T>& d) -> std::optional<Identity> {
                if (!d) return std::nullopt;
                return identityOf(*d);
            });
        if (!dragged || *dragged == item) return;
        std::vector<T> list = items.get();
        auto byId = [](const Identity& wanted) {
            return [&wanted](const T& e) { return identityOf(e) == wanted; };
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

// Rows far out of sight are not drawn: each stands in by the height it had when last
// drawn (before that, the average of the rows drawn), so a list of thousands of rows
// costs little more per frame than the rows in sight. The row last pressed is always
// drawn, so a name being typed or a menu opened there survives scrolling away from it.
struct ListRows {
    static constexpr float margin = 200; // rows this close to the visible part are drawn
    static constexpr float initialEstimate = 60;
    std::unordered_map<std::size_t, float> heights; // by the identity's hash
    double measuredSum = 0;
    std::size_t measuredCount = 0;
    std::optional<std::size_t> inUse;

    float heightOf(std::size_t row) const;
    void measured(std::size_t row, float height);
    // Forgets rows no longer in a list of `size` elements, now and then.
    void prune(std::size_t size);
};
ListRows& listRows(ImGuiID listId);

// Whether a drag that carries text is under way (one the rows would take).
bool textDragActive();
// While the dragged row is drawn: its contents go in front of a mark drawn behind them.
class DraggedRowMark {
  public:
    explicit DraggedRowMark(bool marked);
    // Draws the mark behind the row's rectangle and merges the layers.
    void finish(const ImRect& row);
    // A row whose content threw: its layers are merged back unmarked.
    ~DraggedRowMark();
    DraggedRowMark(const DraggedRowMark&) = delete;
    DraggedRowMark& operator=(const DraggedRowMark&) = delete;

  private:
    bool marked_;
    ImDrawList* list_ = nullptr;
    ImDrawListSplitter splitter_;
};
// While text is dragged and the pointer is held near the top or bottom edge of the
// scroll view being drawn (or beyond it), scrolls it that way, faster the nearer the
// edge, and keeps frames coming, so rows out of sight come under the pointer.
void scrollWhileDraggingNearAnEdge();
inline constexpr float autoScrollBand = 24;      // points from the edge
inline constexpr float autoScrollMaxSpeed = 400; // points per second, at the edge and beyond
inline constexpr float autoScrollMinSpeed = 60;  // points per second, entering the band
} // namespace detail

// The element with identity `id`, looked for first at `hint` (its place when the row was
// laid out), so a row finds its element without a search while the list keeps its order.
template <class T, class Id>
const T* findElement(const std::vector<T>& list, const Id& id, std::size_t hint) {
    if (hint < list.size() && identityOf(list[hint]) == id) return &list[hint];
    for (const T& e : list)
        if (identityOf(e) == id) return &e;
    return nullptr;
}

template <class T, class Content>
void MyDragAndDropForEach(const Binding<std::vector<T>>& items, Content&& content) {
    static_assert(std::is_default_constructible_v<T>, "a gone row reads an empty element");
    namespace ui = platform::ui;
    ImGuiID listId = ui::nextViewId("MyDragAndDropForEach");
    auto& dragged = ui::viewState<std::optional<T>>(listId);
    ui::Context* context = ui::Context::current();
    // The state is re-found at each use: a write to the list may run in the same frame.
    Binding<std::optional<T>> draggedItem(
        [context, listId] { return context->template viewState<std::optional<T>>(listId); },
        [context, listId](std::optional<T> v) {
            context->template viewState<std::optional<T>>(listId) = std::move(v);
        },
        [context, listId] {
            return static_cast<const std::optional<T>*>(
                &context->template viewState<std::optional<T>>(listId));
        });
    (void)dragged;
    detail::ListRows& rows = detail::listRows(listId);

    ImGui::PushOverrideID(listId);
    // Rows read the owner's live list when it offers one, so a frame copies nothing. A
    // row's edit replaces the list's contents; the loop then goes on in the new contents.
    std::vector<T> snapshot;
    const std::vector<T>* list = items.peek();
    if (!list) {
        snapshot = items.get();
        list = &snapshot;
    }
    rows.prune(list->size());
    // An element changes only with its list.
    typename Binding<T>::Revision revision;
    if (items.revision()) revision = [items] { return items.revision().value_or(0); };
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    const bool dragActive = detail::textDragActive();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // Rows passed over and not yet laid out: they take their room in one piece.
    float skippedHeight = 0;
    int skipped = 0;
    auto layOutSkipped = [&] {
        if (skipped == 0) return;
        ImGui::Dummy(ImVec2(0, skippedHeight + static_cast<float>(skipped - 1) * spacing));
        skippedHeight = 0;
        skipped = 0;
    };
    for (std::size_t index = 0; index < list->size(); ++index) {
        const auto id = identityOf((*list)[index]);
        const std::size_t hash = std::hash<std::decay_t<decltype(id)>>{}(id);
        const float height = rows.heightOf(hash);
        const float top =
            ImGui::GetCursorScreenPos().y + skippedHeight + static_cast<float>(skipped) * spacing;
        if (rows.inUse != hash &&
            (top + height < clip.Min.y - rows.margin || top > clip.Max.y + rows.margin)) {
            skippedHeight += height;
            ++skipped;
            continue;
        }
        layOutSkipped();
        ImGui::PushID(reinterpret_cast<const char*>(&hash),
                      reinterpret_cast<const char*>(&hash + 1));
        // Reads go through `read` and `peek`, so a row that reads its element every frame
        // does not copy it. A row whose element is gone reads an empty element and writes
        // nothing.
        Binding<T> elementBinding(
            [items, id, index] {
                return items.read([&](const std::vector<T>& l) {
                    const T* e = findElement(l, id, index);
                    return e ? *e : T{};
                });
            },
            [items, id, index](T value) {
                std::vector<T> l = items.get();
                const T* e = findElement(l, id, index);
                if (!e) return;
                l[static_cast<std::size_t>(e - l.data())] = std::move(value);
                items.set(std::move(l));
            },
            [items, id, index]() -> const T* {
                const std::vector<T>* l = items.peek();
                return l ? findElement(*l, id, index) : nullptr;
            },
            revision);
        const std::optional<T>* draggedNow = draggedItem.peek();
        detail::DraggedRowMark mark(dragActive && draggedNow && *draggedNow &&
                                    identityOf(**draggedNow) == id);
        ImGui::BeginGroup();
        bool published =
            ui::collectPreference<DraggedPreferenceKey>([&] { content(elementBinding); });
        ImGui::EndGroup();
        ImRect rowRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        mark.finish(rowRect);
        rows.measured(hash, rowRect.GetHeight());
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImGui::IsMouseHoveringRect(rowRect.Min, rowRect.Max))
            rows.inUse = hash;
        detail::DragRowState& row = detail::dragRow(ImGui::GetID("##row"), rowRect, published);
        ui::dragSource([&]() -> std::optional<std::string> {
            if (!row.hoverAtPress) return std::nullopt;
            if (const T* e = elementBinding.peek())
                draggedItem.set(*e);
            else
                draggedItem.set(elementBinding.get());
            return std::string(dragPayloadText);
        });
        MyDragAndDropDropDelegate<T> delegate(id, draggedItem, items);
        ui::dropTarget(delegate);
        ImGui::PopID();
        if (const std::vector<T>* live = items.peek()) list = live;
    }
    layOutSkipped();
    ImGui::PopID();
    if (dragActive && draggedItem.peek() && *draggedItem.peek())
        detail::scrollWhileDraggingNearAnEdge();
}

} // namespace tessivane::toolkit
