// Held events are dropped in an update handler of the program's own, which passes every other event on.
#include "platform/EventHold.h"

#include <QAccessible>
#include <algorithm>
#include <vector>

namespace {

// The controls whose events are held back, and the handler that was in place before the first was held.
struct THeldEvents {
    std::vector<QObject*> Objects;
    QAccessible::UpdateHandler Previous = nullptr;
};

THeldEvents& Held()
{
    static THeldEvents held;
    return held;
}

void PassOnUnlessHeld(QAccessibleEvent* event)
{
    THeldEvents& held = Held();
    if (std::find(held.Objects.begin(), held.Objects.end(), event->object()) != held.Objects.end())
        return;
    if (held.Previous) {
        held.Previous(event);
        return;
    }
    // Without a handler the toolkit hands an event to the platform itself: for this one, ours steps aside.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(PassOnUnlessHeld);
}

}  // namespace

void HoldAccessibilityEvents(QObject* object)
{
    THeldEvents& held = Held();
    if (held.Objects.empty())
        held.Previous = QAccessible::installUpdateHandler(PassOnUnlessHeld);
    held.Objects.push_back(object);
}

void ReleaseAccessibilityEvents(QObject* object)
{
    THeldEvents& held = Held();
    const auto it = std::find(held.Objects.begin(), held.Objects.end(), object);
    if (it == held.Objects.end())
        return;
    held.Objects.erase(it);
    if (held.Objects.empty())
        QAccessible::installUpdateHandler(held.Previous);
}
