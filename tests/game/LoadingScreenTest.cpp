// The loading sequence's timeline, sampled on the real scene "0" at the moments its steps end.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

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
         [&] { return std::abs(turnZ("Left") + 30.0f) < 0.5f && std::abs(turnZ("Right") - 30.0f) < 0.5f &&
                      glm::distance(glm::vec2(run.find(g + "Left")->localPosition), glm::vec2(8, 296)) < 0.5f; }},
        {3.01, "bar at 0.7", [&] { return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.7f) < 0.01f; }},
        {4.49, "bar waits", [&] { return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.7f) < 0.01f; }},
        {5.00, "bar halfway to full", [&] { return std::abs(run.find("/Canvas/LoadingScreen/Bar/Fill")->get<engine::UIImage>()->fillAmount - 0.85f) < 0.01f; }},
    };
    for (const Sample& s : samples) {
        run.seconds(start + s.at - run.time());
        EXPECT_TRUE(s.holds()) << s.what << " at " << s.at << " s";
    }
    ASSERT_TRUE(run.untilScene("1", 1.0));
    EXPECT_NEAR(run.time() - start, 5.5, 2 * kFrameSlack);
}
