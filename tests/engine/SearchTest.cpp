/*
 * Exercises how a Runtime looks things up: objects by tag or path, components by concrete type or
 * by an interface they implement. Each test registers its scenes as build callbacks on the scene
 * manager, and the lookups and any pointers captured in a callback are used only after Start has
 * built the scene. The results depend on whether objects are active and on the point in the frame:
 * a destroyed component reads as gone through a Ref at once, but leaves its object only when Frame
 * has run.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

using namespace Engine;

namespace {

// Has no tie to Component, so a lookup by this type can succeed only through a concrete component
// that also inherits it.
struct IMarker {
    virtual ~IMarker() = default;
    virtual int mark() const = 0;
};
class Marked : public Component, public IMarker {
public:
    int value = 0;
    int mark() const override { return value; }
};

TEST(SearchTest, ByTagFindsActiveObjectsOnlyInCreationOrder) {
    Runtime rt;
    rt.sceneManager().AddScene("S", [](Scene& s) {
        s.CreateObject("A").tag = "Icon";
        auto& b = s.CreateObject("B");
        b.tag = "Icon";
        b.SetActive(false);
        auto& parent = s.CreateObject("P");
        parent.AddChild("C").tag = "Icon";
    });
    rt.Start();
    auto found = rt.FindObjectsWithTag("Icon");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name, "A");
    EXPECT_EQ(found[1]->name, "C");
    // Deactivating P also takes its child C out of the result, though C's own flag is untouched,
    // which leaves only A.
    rt.FindObject("P")->SetActive(false);
    EXPECT_EQ(rt.FindObjectsWithTag("Icon").size(), 1u);
    EXPECT_EQ(rt.FindWithTag("Missing"), nullptr);
}

TEST(SearchTest, ByTypeFindsInactiveOnlyWhenAskedAndInterfacesToo) {
    Runtime rt;
    rt.sceneManager().AddScene("S", [](Scene& s) {
        s.CreateObject("A").AddComponent<Marked>().value = 1;
        auto& b = s.CreateObject("B");
        b.AddComponent<Marked>().value = 2;
        b.SetActive(false);
        s.CreateObject("C").AddComponent<Marked>().value = 3;
    });
    rt.Start();
    auto active = rt.FindObjectsOfType<IMarker>();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0]->mark(), 1);
    EXPECT_EQ(active[1]->mark(), 3);
    auto all = rt.FindObjectsOfType<IMarker>(true);
    ASSERT_EQ(all.size(), 3u);
    // With inactive objects included, B takes its place in creation order between A and C, so
    // index 1 reads 2.
    EXPECT_EQ(all[1]->mark(), 2);
}

TEST(SearchTest, RefToAnInterfaceReadsMissingOnceItsComponentIsDestroyed) {
    Runtime rt;
    Marked* m = nullptr;
    rt.sceneManager().AddScene("S", [&](Scene& s) { m = &s.CreateObject("A").AddComponent<Marked>(); });
    rt.Start();
    Ref<IMarker> ref(static_cast<IMarker*>(m));
    EXPECT_TRUE(ref);
    rt.Destroy(m->object());
    // The Ref reads as empty right after Destroy, before the frame ends, and using it throws
    // instead of reaching the component.
    EXPECT_FALSE(ref);
    EXPECT_THROW((void)ref->mark(), MissingReferenceError);
    rt.Frame();
}

TEST(SearchTest, SiblingOrderAndPathsAndLoadOutsideTheBuildList) {
    Runtime rt;
    rt.sceneManager().AddScene("Main", [](Scene& s) {
        auto& root = s.CreateObject("Main");
        root.AddChild("A");
        root.AddChild("B").AddChild("Deep");
        root.AddChild("C");
    });
    rt.Start();
    Object* c = rt.FindObject("Main/C");
    ASSERT_NE(c, nullptr);
    c->SetAsFirstSibling();
    EXPECT_EQ(rt.FindObject("Main")->child(0)->name, "C");
    EXPECT_EQ(rt.FindObject("Main/B/Deep")->path(), "Main/B/Deep");
    // Only build index 0 is registered here, so 3 is out of range.
    EXPECT_THROW(rt.LoadScene(3), std::out_of_range);
}

TEST(SearchTest, SceneThatFailsToBuildFallsBackToTheFallbackScene) {
    Runtime rt;
    rt.sceneManager().AddScene("Start", [](Scene& s) { s.CreateObject("Start"); });
    rt.sceneManager().AddScene("Fallback", [](Scene& s) { s.CreateObject("Fallback"); });
    rt.sceneManager().AddScene("Broken", [](Scene&) { throw std::runtime_error("missing asset"); });
    rt.sceneManager().fallbackIndex = 1;
    Log::Capture cap;
    // Index 2 is Broken, whose callback throws. The runtime logs the exception's text as an error
    // and builds fallbackIndex, 1, instead.
    rt.Start(2);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "missing asset"));
}

}  // namespace

namespace {

class Plain : public Engine::Component {};

TEST(SearchTest, GetComponentFollowsComponentsAddedAndRemovedAfterAnEarlierAnswer) {
    Engine::Runtime rt;
    Engine::Object* o = nullptr;
    rt.sceneManager().AddScene("S", [&](Engine::Scene& s) { o = &s.CreateObject("A"); });
    rt.Start();
    // Both types are asked for before anything is added, so that a lookup which remembers its
    // misses would fail the checks after AddComponent.
    EXPECT_EQ(o->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(o->GetComponent<IMarker>(), nullptr);
    auto& marked = o->AddComponent<Marked>();
    EXPECT_EQ(o->GetComponent<IMarker>(), static_cast<IMarker*>(&marked)) << "an earlier 'none' is not kept";
    EXPECT_EQ(o->GetComponent<Marked>(), &marked);
    rt.Destroy(marked);
    EXPECT_EQ(o->GetComponent<Marked>(), &marked) << "still there until the frame ends";
    rt.Frame();
    EXPECT_EQ(o->GetComponent<Marked>(), nullptr);
    EXPECT_EQ(o->GetComponent<IMarker>(), nullptr);
}

}  // namespace
