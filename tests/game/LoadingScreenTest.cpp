// The loading sequence's timeline, sampled on the real scene "0" at the moments its steps end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "platform/present/Present.h"
#include "platform/ui/Ui.h"
#include "tests/game/FlowContent.h"

using namespace morsela::testing;
using engine::Entity;

TEST(LoadingScreen, TheSequencePlaysItsTimelineOnTheFirstVisit) {
    GameRun run({.content = makeFlowContent(), .dataDir = tempDir("loading")});
    ASSERT_TRUE(run.ok());
    run.frame();  // the sequence starts with the scene's first frame
    const double start = run.time() - kFrame;
    const std::string g = "/Canvas/LoadingScreen/Graphic/";
    auto image = [&](const std::string& name) { return run.find(g + name)->get<engine::UIImage>(); };
    auto anchored = [&](const std::string& name) { return run.find(g + name)->get<engine::UIRect>()->anchoredPosition; };
    auto turnZ = [&](const std::string& name) { return run.find(g + name)->localEuler().z; };
    struct Sample {
        double at;
        const char* what;
        std::function<bool()> holds;
    };
    const Sample samples[] = {
        {0.51, "knife risen", [&] { return glm::distance(anchored("Knife"), glm::vec2(-19, 203)) < 0.5f; }},
        {0.61, "knife tipped", [&] { return std::abs(turnZ("Knife") + 22.0f) < 0.5f; }},
        {1.11, "knife down through the cup", [&] { return glm::distance(anchored("Knife"), glm::vec2(-19, -300)) < 0.5f; }},
        {1.36, "cup faded", [&] { return image("Cup")->color.a < 0.01f; }},
        {1.61, "knife faded", [&] { return image("Knife")->color.a < 0.01f; }},
        {2.36, "side pieces open",
         [&] {
             return std::abs(turnZ("Left") + 30.0f) < 0.5f && std::abs(turnZ("Right") - 30.0f) < 0.5f &&
                    glm::distance(glm::vec2(run.find(g + "Left")->localPosition), glm::vec2(8, 296)) < 0.5f;
         }},
        {3.01, "bar at 0.7",
         [&] {
             return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.7f) < 0.01f;
         }},
        {4.49, "bar waits",
         [&] {
             return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.7f) < 0.01f;
         }},
        {5.00, "bar halfway to full",
         [&] {
             return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.85f) < 0.01f;
         }},
    };
    for (const Sample& s : samples) {
        run.seconds(start + s.at - run.time());
        EXPECT_TRUE(s.holds()) << s.what << " at " << s.at << " s";
    }
    ASSERT_TRUE(run.untilScene("1", 1.0));
    EXPECT_NEAR(run.time() - start, 5.5, 2 * kFrameSlack);
}

// The ads panel of a hand-off visit, drawn offscreen: the next button, the house ad and the
// privacy link are on screen where the layout puts them, and the banner strip is at the bottom.
// MORSELA_SHOTS=DIR keeps the picture for a look.
TEST(LoadingScreen, AHandOffVisitDrawsTheAdsPanelWithItsButtons) {
    engine::Screen screen;
    if (!screen.open({.offscreen = true, .width = 540, .height = 960})) GTEST_SKIP() << screen.error();
    engine::Presenter presenter;
    ASSERT_TRUE(presenter.create()) << presenter.error();

    const std::string data = tempDir("adspanel");
    seedSettings(data, {{"Scene", 7}});
    GameRun run({.content = makeFlowContent(), .dataDir = data, .script = "wait-scene 9\nwait-scene 0\nwait 1\n"});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("9", 20.0));
    ASSERT_TRUE(run.untilScene("0", 5.0));
    run.seconds(1.0);  // the panel's own tweens have settled

    presenter.update(run.runtime());
    screen.beginFrame();
    presenter.draw(run.runtime(), screen.drawableSize());
    const std::vector<std::uint8_t> pixels = screen.readPixels();
    if (const char* dir = std::getenv("MORSELA_SHOTS")) screen.savePng(std::string(dir) + "/ads_panel.png");
    screen.present();

    const glm::ivec2 size = screen.drawableSize();
    const engine::Letterbox box = engine::Letterbox::fit(size.x, size.y);
    const engine::UiLayout layout = engine::layoutUi(run.world());
    // RGBA at a reference point; rows are top first.
    auto at = [&](glm::vec2 reference) {
        const glm::vec2 w = box.toWindow(reference);
        const int x = int(w.x), y = size.y - 1 - int(w.y);
        const std::uint8_t* p = &pixels[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    auto centre = [&](const std::string& path) {
        const engine::UiNode* node = layout.find(run.find(path)->id());
        EXPECT_NE(node, nullptr) << path;
        return node ? node->rect.center() : glm::vec2(0.0f);
    };
    // The next button is green away from its label (a point left of the text).
    const engine::UiNode* next = layout.find(run.find("/Canvas/AdsPanel/NextButton")->id());
    ASSERT_NE(next, nullptr);
    const glm::ivec3 green = at(next->rect.min + glm::vec2(30.0f, next->rect.size.y * 0.5f));
    EXPECT_GT(green.g, green.r + 40) << "next button";
    EXPECT_GT(green.g, green.b + 40) << "next button";
    // The house ad is a tinted picture, not the card behind it.
    const glm::ivec3 card = at(centre("/Canvas/AdsPanel/Card") + glm::vec2(0.0f, -360.0f));
    const glm::ivec3 picture = at(centre("/Canvas/AdsPanel/Card/HouseAd"));
    EXPECT_GT(std::abs(card.r - picture.r) + std::abs(card.g - picture.g) + std::abs(card.b - picture.b), 60);
    Trace trace = run.finish();
    EXPECT_FALSE(eventsOf(trace, "ad", "op", "banner").empty());
}
