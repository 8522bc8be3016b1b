/*
 * Checks material copying, 2D ray and point queries, and particle emission against a live runtime.
 * The fixture adds one scene and starts the runtime, and the scene callback hands out the pointer
 * through which the tests build their objects, so SetUp has to run before anything can be created.
 * Particle tests step a system by hand with Simulate when exact counts matter, or let the
 * runtime's frames drive it when playing, stopping and deactivation are at stake.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/media/BoxCollider2D.h"
#include "engine/media/Material.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/Physics2D.h"
#include "engine/media/SpriteRenderer.h"

using namespace Engine;

namespace {

struct MediaTest : ::testing::Test {
    Runtime rt;
    Scene* scene = nullptr;
    void SetUp() override {
        rt.sceneManager().AddScene("S", [this](Scene& s) { scene = &s; });
        rt.Start();
    }
    // The collider keeps its default size, one unit square centred on the object: a tile at y = 2
    // covers 1.5 to 2.5.
    Object& Tile(int x, int y, int layer = 3) {
        Object& o = scene->CreateObject("Tile");
        o.rect.anchoredPosition = {static_cast<float>(x), static_cast<float>(y)};
        o.layer = layer;
        o.AddComponent<BoxCollider2D>();
        return o;
    }
};

TEST_F(MediaTest, RendererCopiesItsMaterialOnFirstAccessAndLeavesTheSharedOneAlone) {
    auto shared = Material::RoundedCorners();
    Object& a = scene->CreateObject("A");
    Object& b = scene->CreateObject("B");
    auto& ra = a.AddComponent<SpriteRenderer>();
    auto& rb = b.AddComponent<SpriteRenderer>();
    ra.sharedMaterial = rb.sharedMaterial = shared;

    ra.sharedMaterial->SetFloat(Material::kRadius, 0.4f);  // through the shared one: both see it
    EXPECT_FLOAT_EQ(rb.sharedMaterial->GetFloat("_Radius"), 0.4f);

    // The first call puts a copy into the renderer's own sharedMaterial. Values set earlier come
    // along (radius 0.4), while later changes to the copy do not reach the material that b still
    // uses.
    auto own = ra.material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra.material(), own);  // one copy, made once
    EXPECT_EQ(ra.sharedMaterial, own);
    own->SetFloat("_TL", 0);
    EXPECT_FLOAT_EQ(shared->GetFloat("_TL"), 1);
    EXPECT_FLOAT_EQ(own->GetFloat("_Radius"), 0.4f);
    EXPECT_EQ(own->name, "RoundedSquare (Instance)");
    // A property that was not set reads as 0 instead of failing.
    EXPECT_FLOAT_EQ(own->GetFloat("_Unknown"), 0);
    EXPECT_EQ(rb.sharedMaterial, shared);
}

TEST_F(MediaTest, RaycastFindsTheNearestColliderOnTheMaskedLayersWithinItsDistance) {
    Object& near = Tile(0, 2);
    Tile(0, 4);
    Tile(0, 3, 5);  // another layer, in between
    struct Case {
        Vector2 origin, direction;
        float distance;
        std::uint32_t mask;
        float hitDistance;  // < 0: no hit
    };
    // The layer 3 boxes span y 1.5 to 2.5 and 3.5 to 4.5, and the layer 5 box fills the gap from
    // 2.5 to 3.5. A ray from y = 2.6 therefore starts inside the layer 5 box and hits at 0 when
    // all layers count, but on layer 3 alone it travels 3.5 - 2.6 = 0.9.
    const Case cases[] = {
        {{0, 0}, {0, 1}, 10, Physics2D::Layer(3), 1.5f},
        {{0, 0}, {0, 2}, 10, Physics2D::Layer(3), 1.5f},    // the direction's length does not matter
        {{0, 0}, {0, 1}, 1.4f, Physics2D::Layer(3), -1},    // too short
        {{0, 0}, {0, -1}, 10, Physics2D::kAllLayers, -1},   // the other way
        {{0, 2.2f}, {0, 1}, 0.1f, Physics2D::Layer(3), 0},  // starts inside: hit at once
        {{0, 2.6f}, {0, 1}, 10, Physics2D::kAllLayers, 0},  // inside the other layer's box
        {{0, 2.6f}, {0, 1}, 10, Physics2D::Layer(3), 0.9f},
        {{0, 0}, {0, 1}, 10, Physics2D::Layer(4), -1},
    };
    for (const auto& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
        SCOPED_TRACE(testing::Message() << "from " << c.origin.y << " dir " << c.direction.y << " mask " << c.mask);
        if (c.hitDistance < 0) {
            EXPECT_FALSE(hit);
        } else {
            // ASSERT leaves the whole test, which keeps the line below from reading the distance
            // of a missing hit.
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit.distance, c.hitDistance, 1e-4);
        }
    }
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, 1}, 10, Physics2D::Layer(3));
    EXPECT_EQ(&hit.collider->object(), &near);
    // The upward ray meets the box's lower edge, so the normal points down, against the ray.
    EXPECT_EQ(hit.normal, (Vector2{0, -1}));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4);
}

TEST_F(MediaTest, DisabledOrInactiveCollidersAreNotFound) {
    Object& t = Tile(0, 0);
    EXPECT_NE(Physics2D::OverlapPoint({0.2f, 0.2f}), nullptr);
    t.GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), nullptr);
    // The ray starts inside the box and would hit at distance 0 if the collider were enabled, so a
    // short one is enough.
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 1}, 0.1f));
    // Enabled again first, so that the inactive object alone has to explain the next miss.
    t.GetComponent<BoxCollider2D>()->SetEnabled(true);
    t.SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), nullptr);
}

TEST_F(MediaTest, CollidersFollowTheirParentsPositionAndScale) {
    Object& grid = scene->CreateObject("Grid");
    grid.rect.anchoredPosition = {10, 0};
    grid.rect.localScale = {2, 2, 1};
    Object& tile = grid.AddChild("Tile");
    tile.rect.anchoredPosition = {1, 1};
    tile.AddComponent<BoxCollider2D>();
    // Centre at (12, 2), two units wide.
    EXPECT_EQ(tile.GetComponent<BoxCollider2D>()->WorldBounds(), (Rect{11, 1, 2, 2}));
    EXPECT_NE(Physics2D::OverlapPoint({12.9f, 2.9f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({13.1f, 2}), nullptr);
}

struct ParticleTest : MediaTest {
    // A new object is made on each call, so one test can hold several systems with separate
    // settings and particles.
    ParticleSystem& System() {
        Object& o = scene->CreateObject("Particles");
        auto& ps = o.AddComponent<ParticleSystem>();
        return ps;
    }
};

TEST_F(ParticleTest, EmitsAtItsRateAndInBurstsUpToItsMaximum) {
    auto& ps = System();
    // Particles outlive the simulated second, so the count equals the number emitted.
    ps.main.startLifetime = 10;
    ps.emission.rateOverTime = 30;
    // Five particles at 0.5 s, in two cycles 0.25 s apart, so at 0.5 and 0.75 s: ten in all, on
    // top of the 30 from the rate.
    ps.emission.bursts = {{0.5f, 5, 2, 0.25f}};
    for (int f = 0; f < 60; ++f) ps.Simulate(1.0f / 60);
    EXPECT_EQ(ps.particleCount(), 30 + 10);

    auto& capped = System();
    capped.main.startLifetime = 10;
    capped.main.maxParticles = 12;
    capped.emission.rateOverTime = 100;
    for (int f = 0; f < 60; ++f) capped.Simulate(1.0f / 60);
    EXPECT_EQ(capped.particleCount(), 12);
}

TEST_F(ParticleTest, ParticlesMoveAgeAndDieAndAOneShotSystemEndsByItself) {
    auto& ps = System();
    ps.main.loop = false;
    ps.main.duration = 0.5f;
    ps.main.startLifetime = 1;
    ps.main.startSpeed = 2;
    ps.main.startColor = {1, 0, 0, 1};
    ps.main.fadeOverLifetime = true;
    ps.shape.arc = 0;  // straight up
    ps.emission.rateOverTime = 0;
    // With the rate at zero, this burst of four at time 0 is the sole source of particles.
    ps.emission.bursts = {{0, 4}};
    EXPECT_TRUE(ps.isPlaying());  // played when enabled
    rt.RunFor(0.5);
    ASSERT_EQ(ps.particleCount(), 4);
    const Particle& p = ps.particles().front();
    // Position is compared with the particle's own age, not the elapsed time, so it does not
    // matter in which frame the burst fired.
    EXPECT_NEAR(p.position.y, 2 * p.age, 1e-3);
    EXPECT_NEAR(p.position.x, 0, 1e-3);
    EXPECT_NEAR(p.color.a, 1 - p.age, 1e-3);
    EXPECT_EQ(p.color.r, 1);
    // The duration of 0.5 s is over and emission has ended, but the system counts as playing while
    // particles are alive.
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    // 1.1 s in total, past the lifetime of 1 s.
    rt.RunFor(0.6);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    // Playing again starts from time 0, so the burst fires a second time.
    ps.Play();
    rt.RunFrames(2);
    EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticlesAndStartColourChangesOnlyNewOnes) {
    std::vector<std::vector<Particle>> runs;
    for (std::uint32_t seed : {7u, 7u, 8u}) {
        auto& ps = System();
        ps.randomSeed = seed;
        ps.main.startSpeedRandom = 3;
        ps.main.startLifetime = 5;
        ps.emission.rateOverTime = 20;
        for (int f = 0; f < 30; ++f) ps.Simulate(1.0f / 60);
        runs.push_back(ps.particles());
    }
    // 30 steps of 1/60 s make 0.5 s, and 20 per second gives 10 particles.
    ASSERT_EQ(runs[0].size(), 10u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // One differing velocity is enough, as single particles may agree by chance under two seeds.
    bool different = false;
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].position, runs[1][i].position);
        different = different || !(runs[0][i].velocity == runs[2][i].velocity);
    }
    EXPECT_TRUE(different);

    auto& ps = System();
    ps.emission.rateOverTime = 0;
    ps.Emit(1);
    ps.main.startColor = {1, 1, 1, 0.5f};
    // The colour is taken when a particle is born: the first keeps the default alpha of 1, and
    // this one gets 0.5. The step that follows would show any recolouring during updates.
    ps.Emit(1);
    ps.Simulate(0.01f);
    EXPECT_FLOAT_EQ(ps.particles()[0].color.a, 1);
    EXPECT_FLOAT_EQ(ps.particles()[1].color.a, 0.5f);
}

TEST_F(ParticleTest, StoppingEndsEmissionAndDeactivationClears) {
    auto& ps = System();
    ps.main.startLifetime = 10;
    rt.RunFor(0.5);
    const int count = ps.particleCount();
    EXPECT_GT(count, 0);
    ps.Stop();
    rt.RunFor(0.5);
    // With a lifetime of 10 s nothing dies in this half second, so an unchanged count means that
    // nothing new was emitted.
    EXPECT_EQ(ps.particleCount(), count);
    EXPECT_TRUE(ps.isPlaying());
    // Deactivation takes effect at once: the counts are read without another frame.
    ps.object().SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

}  // namespace
