/*
 * Exercises how long an event handler lives when it is held through a Subscription, a movable
 * handle that takes its handler off the Event when it goes. Either side may end first: dropping
 * the subscription frees the handler and its captures, and an event that goes first leaves its
 * subscriptions empty and harmless to reset, move or destroy. Other tests drop, replace or destroy
 * handlers in the middle of a Raise, where the event is still walking through them.
 */
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"

using namespace Engine;

namespace {

// Each way of letting a subscription go takes its handler off the event and frees what the
// handler holds.
TEST(SubscriptionTest, TheHandlerGoesWithTheSubscription) {
    struct Case {
        const char* name;
        void (*letGo)(std::optional<Subscription>& sub, Event<>& ev);
        // This is 1 only for "assigned over", where the new subscription brings a handler of its
        // own; the old one is gone there too.
        std::size_t handlersLeft;
    };
    const Case cases[] = {
        {"destroyed", [](std::optional<Subscription>& sub, Event<>&) { sub.reset(); }, 0},
        {"reset", [](std::optional<Subscription>& sub, Event<>&) { sub->Reset(); }, 0},
        {"assigned over", [](std::optional<Subscription>& sub, Event<>& ev) { *sub = ev.SubscribeScoped([] {}); }, 1},
        {"assigned empty", [](std::optional<Subscription>& sub, Event<>&) { *sub = Subscription(); }, 0},
        {"moved into one that goes",
         [](std::optional<Subscription>& sub, Event<>&) { Subscription gone(std::move(*sub)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> ev;
        int calls = 0;
        auto held = std::make_shared<int>(0);
        // The handler holds a copy of the shared_ptr, so the use count is 2 while the handler
        // lives and falls to 1 once it is freed.
        std::optional<Subscription> sub = ev.SubscribeScoped([&calls, held] { ++calls; });
        ev.Raise();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(static_cast<bool>(*sub));
        c.letGo(sub, ev);
        ev.Raise();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(held.use_count(), 1) << "the handler's captures are freed";
        EXPECT_EQ(ev.Count(), c.handlersLeft);
    }
}

TEST(SubscriptionTest, MovingKeepsOneSubscriptionAndTheMovedFromOneIsEmpty) {
    Event<int> ev;
    std::vector<int> seen;
    Subscription a = ev.SubscribeScoped([&](int v) { seen.push_back(v); });
    Subscription b(std::move(a));
    EXPECT_FALSE(static_cast<bool>(a));  // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
    // Resetting the moved-from handle must not take off the handler that b now owns; the raise
    // below would then record nothing.
    a.Reset();
    ev.Raise(1);
    Subscription c;
    c = std::move(b);
    b = Subscription();
    ev.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(ev.Count(), 1u);
    // Two subscriptions of the same event each keep their own handler.
    Subscription d = ev.SubscribeScoped([&](int v) { seen.push_back(-v); });
    // Removes only the handler that records v, so raising 3 adds -3 and nothing else.
    c.Reset();
    ev.Raise(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -3}));
}

TEST(SubscriptionTest, AnEventThatGoesFirstLeavesItsSubscriptionsHarmless) {
    auto ev = std::make_unique<Event<>>();
    auto held = std::make_shared<int>(0);
    Subscription sub = ev->SubscribeScoped([held] {});
    Subscription moved = ev->SubscribeScoped([] {});
    ev.reset();
    EXPECT_EQ(held.use_count(), 1) << "the event's handlers went with it";
    EXPECT_FALSE(static_cast<bool>(sub));
    sub.Reset();
    // This one is moved and then assigned over after its event has gone, so both operations must
    // cope without the event.
    Subscription other(std::move(moved));
    other = Subscription();
}  // the subscriptions are destroyed after their event: nothing is touched (the sanitizers check)

TEST(SubscriptionTest, TakenOffDuringARaise) {
    Event<> ev;
    std::vector<const char*> calls;
    // Declared before they are assigned, so that the handlers can capture them by reference and
    // change them while running.
    Subscription first, second, third;
    first = ev.SubscribeScoped([&] {
        calls.push_back("first");
        first.Reset();  // takes itself off while running: it finishes
        calls.push_back("first finished");
        second.Reset();  // a later handler of the same raise is not called
    });
    second = ev.SubscribeScoped([&] { calls.push_back("second"); });
    third = ev.SubscribeScoped([&] {
        calls.push_back("third");
        third = ev.SubscribeScoped([&] { calls.push_back("new third"); });  // joins from the next raise
    });
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<const char*>{"first", "first finished", "third"}));
    calls.clear();
    ev.Raise();
    // The first two were dropped during the first raise and the old third was replaced, so only
    // the replacement is left.
    EXPECT_EQ(calls, (std::vector<const char*>{"new third"}));
}

TEST(SubscriptionTest, AnEventDestroyedByItsOwnHandlerCallsNoMoreHandlers) {
    auto ev = std::make_unique<Event<>>();
    int later = 0;
    ev->Subscribe([&] { ev.reset(); });
    ev->Subscribe([&] { ++later; });
    Subscription sub = ev->SubscribeScoped([&] { ++later; });
    // The first handler sets ev to null in the middle of the raise, so the call goes through a
    // plain pointer. The scoped subscription then outlives its event and must do nothing when
    // destroyed.
    Event<>* raw = ev.get();
    raw->Raise();
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(later, 0);
}

TEST(SubscriptionTest, HandleAndOwnerSubscriptionsStayBesideScopedOnes) {
    Event<> ev;
    int owner = 0, a = 0, b = 0;
    ev.Subscribe([&] { ++a; }, &owner);
    {
        Subscription sub = ev.SubscribeScoped([&] { ++b; });
        // Takes off only the handler registered with this owner. The scoped one stays for the
        // raise inside the block and goes with sub, so b ends at 1 after two raises.
        ev.UnsubscribeOwner(&owner);
        ev.Raise();
    }
    ev.Raise();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ev.Count(), 0u);
}

}  // namespace
