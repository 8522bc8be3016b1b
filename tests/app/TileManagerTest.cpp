#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/TileManager.h"
#include "engine/core/Runtime.h"
#include "engine/media/BoxCollider2D.h"
#include "engine/media/Material.h"
#include "engine/media/Physics2D.h"
#include "engine/media/SpriteRenderer.h"

using namespace Engine;
using Larkspur::TileManager;

namespace {

constexpr int kTileLayer = 8;

struct Corners {
    float tl, tr, bl, br, invert;
};

// A grid of tiles sharing one rounded-corner material, laid out on whole numbers:
//
//   y=1   C1                E1 F1       L1   (L1 is a collider on another layer)
//   y=0   C0          D0    E0 F0       L0
//
// C is a column of two; D is an empty tile left of the group E/F, of which E0 is empty and
// E1, F1, F0 occupied (a fillet in E0's top-right corner); L0 is a lone tile.
struct TileTest : ::testing::Test {
    Runtime rt;
    std::shared_ptr<Material> shared = Material::RoundedCorners();

    void SetUp() override {
        TileManager::Radius = 0.25f;
        shared->SetFloat(Material::kRadius, 0.5f);
        rt.sceneManager().AddScene("Tiles", [this](Scene& s) {
            Tile(s, "C0", 0, 0, true);
            Tile(s, "C1", 0, 1, true);
            Tile(s, "D0", 4, 0, false);
            Tile(s, "E0", 5, 0, false);
            Tile(s, "E1", 5, 1, true);
            Tile(s, "F1", 6, 1, true);
            Tile(s, "F0", 6, 0, true);
            Tile(s, "G0", 20, 0, false);  // top and right occupied, diagonal missing
            Tile(s, "G1", 20, 1, true);
            Tile(s, "H0", 21, 0, true);
            Tile(s, "L0", 10, 0, true);
            auto& other = s.CreateObject("L1");  // something solid that is not a tile
            other.rect.anchoredPosition = {10, 1};
            other.AddComponent<BoxCollider2D>();
        });
        rt.Start();
        rt.Frame();
    }
    void Tile(Scene& s, const std::string& name, float x, float y, bool occupied) {
        auto& o = s.CreateObject(name);
        o.layer = kTileLayer;
        o.rect.anchoredPosition = {x, y};
        o.rect.sizeDelta = {1, 1};
        auto& renderer = o.AddComponent<SpriteRenderer>();
        renderer.sharedMaterial = shared;
        renderer.SetEnabled(false);
        o.AddComponent<BoxCollider2D>();
        auto& tile = o.AddComponent<TileManager>();
        tile.isActive = occupied;
        tile.activeColor = Color{0.2f, 0.6f, 1, 1};
        tile.collisionMask = Physics2D::Layer(kTileLayer);
    }
    TileManager& TileOf(const std::string& name) { return *rt.activeScene()->Find(name)->GetComponent<TileManager>(); }
};

TEST_F(TileTest, CornersFollowTheNeighbours) {
    struct Case {
        const char* tile;
        Corners expected;
    };
    const Case cases[] = {
        {"L0", {1, 1, 1, 1, 0}},  // alone: the other layer's collider does not count
        {"C0", {0, 0, 1, 1, 0}},  // a tile above: square top
        {"C1", {1, 1, 0, 0, 0}},  // a tile below: square bottom
        {"F0", {0, 0, 1, 1, 0}},  // above it F1; the empty E0 on its left is not seen
        {"E1", {1, 0, 1, 0, 0}},  // F1 on its right; E0 below is empty
        {"F1", {0, 1, 0, 0, 0}},  // E1 on its left, F0 below: only the top-right stays round
        {"E0", {0, 1, 0, 0, 1}},  // empty with top, top-right and right occupied: a fillet there
        {"D0", {0, 0, 0, 0, 1}},  // empty, only a diagonal neighbour
        {"G0", {0, 0, 0, 0, 1}},  // empty with top and right but not the diagonal
    };
    for (const Case& c : cases) {
        const Material& m = *TileOf(c.tile).thisMaterial;
        EXPECT_EQ(m.GetFloat(Material::kTopLeft), c.expected.tl) << c.tile;
        EXPECT_EQ(m.GetFloat(Material::kTopRight), c.expected.tr) << c.tile;
        EXPECT_EQ(m.GetFloat(Material::kBottomLeft), c.expected.bl) << c.tile;
        EXPECT_EQ(m.GetFloat(Material::kBottomRight), c.expected.br) << c.tile;
        EXPECT_EQ(m.GetFloat(Material::kInvert), c.expected.invert) << c.tile;
    }
}

TEST_F(TileTest, EachTileRoundsItsOwnCopyAndTheSharedMaterialOnlyTakesTheRadius) {
    auto& c0 = TileOf("C0");
    auto& e0 = TileOf("E0");
    EXPECT_EQ(c0.allMaterial, shared);
    EXPECT_NE(c0.thisMaterial, shared);
    EXPECT_NE(c0.thisMaterial, e0.thisMaterial);
    EXPECT_EQ(rt.activeScene()->Find("C0")->GetComponent<SpriteRenderer>()->sharedMaterial, c0.thisMaterial);

    EXPECT_FLOAT_EQ(shared->GetFloat(Material::kRadius), 0.25f);
    EXPECT_FLOAT_EQ(c0.thisMaterial->GetFloat(Material::kRadius), 0.25f);
    // The shared material keeps its own corners: all rounded, not inverted.
    for (const char* p : {Material::kTopLeft, Material::kTopRight, Material::kBottomLeft, Material::kBottomRight})
        EXPECT_EQ(shared->GetFloat(p), 1) << p;
    EXPECT_EQ(shared->GetFloat(Material::kInvert), 0);
}

TEST_F(TileTest, TilesAreShownTintedAndOnlyOccupiedOnesCanBeHit) {
    for (const char* name : {"C0", "E0"}) {
        Object& o = *rt.activeScene()->Find(name);
        auto* renderer = o.GetComponent<SpriteRenderer>();
        EXPECT_TRUE(renderer->enabled()) << name;
        EXPECT_FLOAT_EQ(renderer->color.g, 0.6f) << name;
        EXPECT_EQ(o.GetComponent<BoxCollider2D>()->enabled(), o.GetComponent<TileManager>()->isActive) << name;
    }
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}, Physics2D::Layer(kTileLayer)), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({6, 0}, Physics2D::Layer(kTileLayer)), nullptr);
}

TEST_F(TileTest, CornersAreWorkedOutOnceAndDoNotFollowLaterMoves) {
    auto& l0 = TileOf("L0");
    rt.activeScene()->Find("C1")->rect.anchoredPosition = {10, -1};  // now right below L0
    rt.RunFrames(3);
    EXPECT_EQ(l0.thisMaterial->GetFloat(Material::kBottomLeft), 1);
    EXPECT_TRUE(l0.Probe({0, -1}));
}

}  // namespace
