// What a screen reader is told of the chart list and the chart: each chart button by its chart
// and the week's stars, each star cell by its task, its day and whether the star is given, in
// the language in use, and the star given said aloud.
#include "ChartSceneFixture.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Accessibility.h"

namespace {

using namespace ChartTest;

class ScreenReader : public ChartScene {
protected:
    Engine::AccessibilitySystem* a11y = nullptr;

    void SetUp() override {
        ChartScene::SetUp();
        a11y = &rt->AddSystem<Engine::AccessibilitySystem>(*rt);
        catalogue = {MakeTask("aaaaaaaa-0000-0000-0000-000000000001", "Brush my teeth"),
                     MakeTask("aaaaaaaa-0000-0000-0000-000000000002", "Tidy my room")};
        WriteManage();
        Task teeth = catalogue[0];
        teeth.mondayStar = teeth.tuesdayStar = teeth.wednesdayStar = teeth.thursdayStar = teeth.fridayStar =
            teeth.saturdayStar = teeth.sundayStar = true;
        Task room = catalogue[1];
        room.mondayStar = room.tuesdayStar = room.wednesdayStar = room.thursdayStar = room.fridayStar = true;
        WriteChart("1", "Mia", {teeth, room});
        Task one = catalogue[0];
        one.tuesdayStar = true;
        WriteChart("2", "Leo", {one});
    }
    void TearDown() override {
        Engine::Translation::Use("en");
        ChartScene::TearDown();
    }
    std::string NameOf(const Engine::Object& o) {
        rt->Frame();
        const Engine::AccessibleNode* n = a11y->tree().FindObject(o);
        return n ? n->name : "(not in the tree)";
    }
    // The chart list, the chart, a star given and taken back, in one language.
    void Walk(const char* language) {
        Engine::Translation::Use(language);
        const bool es = std::string(language) == "es";
        Start();
        rt->RunFor(1.5);
        ASSERT_NE(ChartButton("1"), nullptr);
        EXPECT_EQ(NameOf(*ChartButton("1")),
                  es ? "Tabla de Mia, 12 estrellas esta semana" : "Mia's chart, 12 stars this week");
        EXPECT_EQ(NameOf(*ChartButton("2")),
                  es ? "Tabla de Leo, 1 estrella esta semana" : "Leo's chart, 1 star this week");

        OpenChart("2");
        EXPECT_EQ(NameOf(Cell(1, 2).object()),
                  es ? "Brush my teeth, Martes, estrella dada" : "Brush my teeth, Tuesday, star given");
        EXPECT_EQ(NameOf(Cell(1, 3).object()),
                  es ? "Brush my teeth, Miércoles, todavía sin estrella" : "Brush my teeth, Wednesday, no star yet");
        a11y->TakeAnnouncements();
        Tap(Cell(1, 3).object());
        EXPECT_EQ(a11y->TakeAnnouncements(), std::vector<std::string>{es ? "Estrella dada" : "Star given"});
        EXPECT_EQ(NameOf(Cell(1, 3).object()),
                  es ? "Brush my teeth, Miércoles, estrella dada" : "Brush my teeth, Wednesday, star given");
        rt->RunFor(3);
        Tap(Cell(1, 3).object());
        EXPECT_EQ(a11y->TakeAnnouncements(), std::vector<std::string>{es ? "Estrella quitada" : "Star taken back"});
        EXPECT_EQ(NameOf(Cell(1, 3).object()),
                  es ? "Brush my teeth, Miércoles, todavía sin estrella" : "Brush my teeth, Wednesday, no star yet");
        // The task's name is read with its cells and its remove button; the day letters over the
        // columns are not read (each cell names its day).
        rt->Frame();
        int letters = 0;
        for (const auto& n : a11y->tree().nodes()) letters += n.object && n.object->name.rfind("Day", 0) == 0 ? 1 : 0;
        EXPECT_EQ(letters, 0);
        const Engine::Object* remove = Cell(1, 1).object().parent()->FindChild("TaskTile/Tile/RemoveButton");
        ASSERT_NE(remove, nullptr);
        const Engine::AccessibleNode* removeNode = a11y->tree().FindObject(*remove);
        ASSERT_NE(removeNode, nullptr);
        EXPECT_EQ(removeNode->name, es ? "Quitar Brush my teeth" : "Remove Brush my teeth");
        EXPECT_EQ(removeNode->actions, Engine::kActionHold);
        EXPECT_GT(removeNode->holdTime, 0.5f);
    }
};

// The goal reached: the window that comes up is said whole, its title, words and reward.
TEST_F(ScreenReader, TheGoalReachedIsSaid) {
    Task one = catalogue[0];
    one.mondayStar = true;
    WriteChart("3", "Ana", {one}, 2, "Zoo trip");
    Start();
    rt->RunFor(1.5);
    OpenChart("3");
    a11y->TakeAnnouncements();
    Tap(Cell(1, 3).object());
    rt->RunFor(4);
    const auto said = a11y->TakeAnnouncements();
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "Well done! You have hit your goal for this week! Your reward is: Zoo trip"),
              said.end())
        << testing::PrintToString(said);
}

TEST_F(ScreenReader, InEnglish) { Walk("en"); }
TEST_F(ScreenReader, InSpanish) { Walk("es"); }

}  // namespace
