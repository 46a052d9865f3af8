/*
 * Turns pointer events and keys into calls on the handler interfaces of widgets. A press is
 * raycast to the topmost graphic, and the nearest objects at or above it that take presses, clicks
 * and drags are stored under the pointer's id; moves and the release work from that entry, which
 * the release erases. Keys go to the one selected object, after the frame's pointer events.
 * Handlers are reached through Deliver, which runs each under a guard.
 */
#include "engine/ui/EventSystem.h"

#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiGeometry.h"

namespace engine {
namespace {

// The first object from `start` upwards with an enabled component implementing Handler.
template <typename Handler>
GameObject* FindReceiver(GameObject* start) {
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
        for (const auto& component : t->gameObject().Components()) {
            // The handler interfaces are found by a cast across from Component, so a widget takes
            // part just by implementing one.
            if (dynamic_cast<Handler*>(component.get()) && component->isActiveAndEnabled())
                return &t->gameObject();
        }
    }
    return nullptr;
}

// Calls `call` on every enabled Handler of `object`. The receivers are gathered first: a
// handler may add, remove or destroy components.
template <typename Handler, typename Call>
void Deliver(GameObject* object, const char* hook, Call call) {
    if (!object) return;
    std::vector<Ref<Component>> receivers;
    for (const auto& component : object->Components())
        if (dynamic_cast<Handler*>(component.get())) receivers.emplace_back(component.get());
    for (const Ref<Component>& receiver : receivers) {
        Component* component = receiver.get();
        // Checked at the moment of the call, so a receiver that an earlier handler destroyed or
        // disabled is passed over.
        if (!component || !component->isActiveAndEnabled()) continue;
        Guard::Call(*component, hook, [&] { call(*dynamic_cast<Handler*>(component)); });
    }
}

// Unlike FindReceiver this does not ask whether the component is enabled, so a disabled Selectable
// is still found.
Selectable* SelectableAbove(GameObject* start) {
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent())
        if (Selectable* s = t->gameObject().GetComponent<Selectable>()) return s;
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::current() {
    return Runtime::Current().GetService<EventSystem>();
}

Graphic* EventSystem::Raycast(glm::vec2 screenPoint) const {
    // Only widgets under the point compete; the rest cost one rectangle each.
    std::vector<HitCandidate> candidates;
    std::vector<Graphic*> graphics;
    int drawIndex = 0;
    Runtime::Current().ForEachObject(
        [&](GameObject& object) {
            for (Graphic* graphic : object.GetComponents<Graphic>()) {
                // Counted before the filters, so the index is the graphic's place among all those
                // visited, skipped ones included.
                const int index = drawIndex++;
                if (!graphic->raycastTarget || !graphic->enabled()) continue;
                const UiRect rect = graphic->rectTransform().ScreenRect();
                if (!rect.Contains(screenPoint)) continue;
                const Canvas* canvas = graphic->canvas();
                if (!canvas || !CanvasGroup::BlocksRaycastsFor(object)) continue;
                // Both vectors grow together, so the position FindTopmost returns in one also
                // picks the graphic in the other.
                candidates.push_back({rect, canvas->SortingOrder(), index});
                graphics.push_back(graphic);
            }
        },
        false);
    const int hit = FindTopmost(candidates, screenPoint);
    return hit >= 0 ? graphics[hit] : nullptr;
}

bool EventSystem::IsPointerPressingWidget(int pointerId) const {
    const auto it = pointers.find(pointerId);
    // False again once another object's drag has taken over the press, although the pointer is
    // still down.
    return it != pointers.end() && it->second.data.pointerPress;
}

void EventSystem::OnFrameStart() {
    // Copied: a handler may load a scene or otherwise touch the input.
    const std::vector<PointerEvent> events = Runtime::Current().input().pointerEvents();
    for (const PointerEvent& event : events) ProcessPointerEvent(event);
    WorkSelectedWithKeys();
}

void EventSystem::WorkSelectedWithKeys() {
    const InputState& input = Runtime::Current().input();
    const float horizontal = input.GetAxis("Horizontal");
    // A press, or a switch straight from one direction to the other.
    const auto direction = [](float v) { return int(v > 0) - int(v < 0); };
    // Going from 0 or -1 to 1 is a step; going from 0.3 to 1 is not, so a held key moves once.
    const bool stepped =
        direction(horizontal) != 0 && direction(horizontal) != direction(previousHorizontal);
    // Stored before the early returns, so a key already held when an object becomes selected does
    // not count as a fresh step on it.
    previousHorizontal = horizontal;
    GameObject* object = selected.get();
    if (!object || !object->activeInHierarchy()) return;

    // The same call a pointer's click makes, with default event data, so a Button raises onClick
    // either way.
    if (input.GetButtonDown("Submit")) {
        const PointerEventData data;
        Deliver<IPointerClickHandler>(object, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (!stepped) return;
    AxisEventData data;
    data.moveDir = horizontal > 0 ? MoveDirection::Right : MoveDirection::Left;
    Deliver<IMoveHandler>(object, "OnMove", [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::ProcessPointerEvent(const PointerEvent& event) {
    switch (event.action) {
        case PointerAction::Down:
            PointerDown(event);
            break;
        case PointerAction::Move:
            PointerMove(event);
            break;
        case PointerAction::Up:
            PointerUp(event);
            break;
    }
}

void EventSystem::PointerDown(const PointerEvent& event) {
    // A press on a pointer already down (a lost release) starts over.
    if (pointers.count(event.pointerId)) PointerUp(event);

    Graphic* hit = Raycast(event.position);
    GameObject* hitObject = hit ? &hit->gameObject() : nullptr;

    Selectable* selectable = SelectableAbove(hitObject);
    // A press anywhere but on the selected widget or its non-selectable children clears the
    // selection. This comes before the down handlers run, so a selection made by one of them
    // stays.
    if (!selectable || &selectable->gameObject() != selected.get()) selected = nullptr;

    PointerState& state = pointers[event.pointerId];
    state.data.pointerId = event.pointerId;
    state.data.position = state.data.pressPosition = event.position;
    state.data.delta = {0.0f, 0.0f};
    state.data.dragging = false;

    GameObject* press = FindReceiver<IPointerDownHandler>(hitObject);
    GameObject* click = FindReceiver<IPointerClickHandler>(hitObject);
    state.clickTarget = click;
    // Each receiver is sought on its own, so a button inside a draggable area can take the click
    // while the area takes the drag.
    state.dragTarget = FindReceiver<IDragHandler>(hitObject);
    // Without a down receiver the click receiver takes the press (it still gets the release).
    state.data.pointerPress = press ? press : click;
    state.clickEligible = true;

    const PointerEventData data = state.data;
    Deliver<IPointerDownHandler>(press, "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerMove(const PointerEvent& event) {
    const auto it = pointers.find(event.pointerId);
    // A pointer that is not down has no entry, so plain hovering ends here.
    if (it == pointers.end()) return;
    PointerState& state = it->second;
    // Measured from the last event before the position is overwritten: from (100, 50) to (104, 53)
    // gives (4, 3).
    state.data.delta = event.position - state.data.position;
    state.data.position = event.position;

    GameObject* drag = state.dragTarget.get();
    if (!drag) return;
    if (!state.data.dragging) {
        bool threshold = false;
        for (const auto& component : drag->Components())
            if (auto* h = dynamic_cast<IDragHandler*>(component.get()); h && h->UsesDragThreshold())
                threshold = true;
        // The straight distance from the press, not the path travelled, so small jitter does not
        // add up to a drag. One handler asking for the threshold is enough to apply it to the
        // whole object; without any, the first move starts the drag.
        const float moved = glm::length(event.position - state.data.pressPosition);
        if (threshold && moved < kDragThreshold) return;
        state.data.dragging = true;
        // A drag that is not the pressed widget's own cancels the press.
        if (drag != state.data.pointerPress.get()) {
            const PointerEventData cancelled = state.data;
            Deliver<IPointerUpHandler>(state.data.pointerPress.get(), "OnPointerUp",
                                       [&](IPointerUpHandler& h) { h.OnPointerUp(cancelled); });
            // The old press has had its OnPointerUp now. Clearing both fields keeps the real
            // release from sending it a second one or a click. A widget that handles its own drag
            // skips this block and can still be clicked.
            state.clickEligible = false;
            state.data.pointerPress = nullptr;
        }
        const PointerEventData begin = state.data;
        Deliver<IBeginDragHandler>(drag, "OnBeginDrag",
                                   [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
    }
    // The first OnDrag follows OnBeginDrag in the same event and carries only that event's delta,
    // not the whole distance since the press.
    const PointerEventData data = state.data;
    Deliver<IDragHandler>(drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerUp(const PointerEvent& event) {
    const auto it = pointers.find(event.pointerId);
    if (it == pointers.end()) return;
    PointerState state = it->second;
    // The entry is copied and erased before any handler runs, so IsPointerPressingWidget already
    // answers false for this pointer inside them.
    pointers.erase(it);
    state.data.delta = event.position - state.data.position;
    state.data.position = event.position;
    const PointerEventData data = state.data;

    GameObject* press = state.data.pointerPress.get();
    Deliver<IPointerUpHandler>(press, "OnPointerUp",
                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });

    if (state.clickEligible && state.clickTarget) {
        // Cast again after OnPointerUp, so the result reflects whatever those handlers changed.
        // The click needs the release to lead to the same receiver as the press; sliding off and
        // back on still counts.
        Graphic* hit = Raycast(event.position);
        GameObject* releasedOn =
            FindReceiver<IPointerClickHandler>(hit ? &hit->gameObject() : nullptr);
        if (releasedOn == state.clickTarget.get()) {
            Deliver<IPointerClickHandler>(releasedOn, "OnPointerClick",
                                          [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        }
    }
    // Set just before OnBeginDrag is sent, so a press that stayed under the threshold gets no
    // OnEndDrag. The end of a drag comes after the release and any click.
    if (state.data.dragging) {
        Deliver<IEndDragHandler>(state.dragTarget.get(), "OnEndDrag",
                                 [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
}

}  // namespace engine
