// The first-time hints: on a hinted level's first visit a hand shows the gesture, the player's
// doing it once is kept under the level's settings.hint_ key, and later visits show no hand.
// The hand changes nothing else: the level played with and without it (the built-in player's
// input through the real pointer path) writes the same trace but for the hint's own line.
#include <gtest/gtest.h>

#include <cmath>

#include "game/SaveKeys.h"
#include "platform/admediation/AdMediation.h"
#include "platform/present/Present.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameRun.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

struct HintedLevel {
    int scene;
    const char* key;
    std::map<std::string, int> settings;  // the variant the hint belongs to
};

const HintedLevel kLevels[] = {
    {1, keys::HintHoldCut.name, {{keys::New.name, 0}}},  // the press-and-hold variant
    {6, keys::HintMerge.name, {}},
    {7, keys::HintSquish.name, {}},
    {11, keys::HintSweep.name, {}},
    {13, keys::HintSwipe.name, {}},
    {14, keys::HintRope.name, {}},
};

struct Visit {
    Trace trace;
    float brightestHand = 0.0f;  // the hand's highest alpha over the visit
    int stored = 0;              // the hint key after the visit
};

// One visit of the level, played by the built-in player from a start at it.
Visit play(const HintedLevel& level, bool learnt) {
    const std::string data = tempDir("hint");
    std::map<std::string, int> settings = level.settings;
    settings["Scene"] = level.scene;
    settings["val"] = 1;
    if (learnt) settings[level.key] = 1;
    seedSettings(data, settings);
    Visit visit;
    GameRun run({.dataDir = data, .seed = 2, .autoplay = true});
    EXPECT_TRUE(run.ok());
    const std::string name = std::to_string(level.scene);
    EXPECT_TRUE(run.untilScene(name, 30.0));
    const bool handedOff = run.until(
        [&] {
            const engine::Entity* hand = run.find("HintHand");
            const engine::UIImage* image = hand ? hand->get<engine::UIImage>() : nullptr;
            if (image && hand->activeInHierarchy()) visit.brightestHand = std::max(visit.brightestHand, image->color.a);
            return run.scene() != name;
        },
        40.0);
    EXPECT_TRUE(handedOff) << "scene " << name << " never handed off";
    visit.trace = run.finish();
    visit.stored = std::get<int>(storedValue(data, level.key));
    std::filesystem::remove_all(data);
    return visit;
}

Trace without(const Trace& trace, const std::string& key) {
    Trace out;
    for (const auto& e : trace)
        if (!(e["ev"] == "set" && e["key"] == key)) out.push_back(e);
    return out;
}

}  // namespace

TEST(GestureHint, TheHandShowsUntilTheGestureIsDoneOnceAndChangesNothingElse) {
    for (const HintedLevel& level : kLevels) {
        SCOPED_TRACE("scene " + std::to_string(level.scene));
        const Visit first = play(level, /*learnt=*/false);
        EXPECT_GT(first.brightestHand, 0.9f) << "the hand never showed on the first visit";
        EXPECT_EQ(first.stored, 1) << "the gesture done was not kept";
        const Trace hintLines = eventsOf(first.trace, "set", "key", level.key);
        ASSERT_EQ(hintLines.size(), 1u);
        EXPECT_EQ(hintLines[0]["value"], 1);

        const Visit later = play(level, /*learnt=*/true);
        EXPECT_EQ(later.brightestHand, 0.0f) << "the hand showed again after the gesture was learnt";
        EXPECT_EQ(later.stored, 1);
        EXPECT_TRUE(eventsOf(later.trace, "set", "key", level.key).empty());
        EXPECT_EQ(without(first.trace, level.key), later.trace) << "the hand changed what the level did";
    }
}

namespace {

// The input that brings each hinted level to its hand: the answer its hint waits for, or none.
struct HintStart {
    int scene;
    std::map<std::string, int> settings;
    const char* script;
};

const HintStart kStarts[] = {
    {1, {{keys::New.name, 0}}, "wait 1.2\nclick CakeButton\n"},
    {6,
     {},
     "wait 1.2\nclick-any /Canvas/LeftButton/Orange /Canvas/LeftButton/Green /Canvas/LeftButton/Purple "
     "/Canvas/LeftButton/Pink /Canvas/LeftButton/Brown /Canvas/LeftButton/Teal /Canvas/LeftButton/Grey "
     "/Canvas/LeftButton/Red /Canvas/LeftButton/Blue /Canvas/LeftButton/Yellow\n"},
    {7, {}, "wait 1.2\nclick-any Red Blue Green Yellow Purple Orange Pink\n"},
    {11, {}, "wait 1.2\nclick-any Red Blue Green Yellow Purple Orange Pink\n"},
    {13, {}, ""},
    {14, {}, ""},
};

// The hand's quad on the reference screen: its rect as laid out (pressed scale included),
// turned about its pivot, the fingertip.
std::vector<glm::vec2> handCorners(const engine::UiNode& node, const engine::UIRect& rect) {
    const glm::vec2 pivot = node.rect.min + rect.pivot * node.rect.size;
    const float a = glm::radians(node.rotation), c = std::cos(a), s = std::sin(a);
    std::vector<glm::vec2> out;
    for (glm::vec2 corner : {node.rect.min, node.rect.min + glm::vec2(node.rect.size.x, 0.0f),
                             node.rect.min + node.rect.size, node.rect.min + glm::vec2(0.0f, node.rect.size.y)}) {
        const glm::vec2 d = corner - pivot;
        out.push_back(pivot + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y));
    }
    return out;
}

// Whether convex quad `q` and the box lo..hi overlap (separating axes: the box's two, the quad's).
bool overlaps(const std::vector<glm::vec2>& q, glm::vec2 lo, glm::vec2 hi) {
    const std::vector<glm::vec2> box = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    std::vector<glm::vec2> axes = {{1, 0}, {0, 1}};
    for (size_t i = 0; i < q.size(); ++i) {
        const glm::vec2 e = q[(i + 1) % q.size()] - q[i];
        axes.push_back({-e.y, e.x});
    }
    for (glm::vec2 axis : axes) {
        float qMin = 1e30f, qMax = -1e30f, bMin = 1e30f, bMax = -1e30f;
        for (glm::vec2 p : q) qMin = std::min(qMin, glm::dot(p, axis)), qMax = std::max(qMax, glm::dot(p, axis));
        for (glm::vec2 p : box) bMin = std::min(bMin, glm::dot(p, axis)), bMax = std::max(bMax, glm::dot(p, axis));
        if (qMax <= bMin || bMax <= qMin) return false;
    }
    return true;
}

class HintHandIn : public ::testing::TestWithParam<std::string> {};

}  // namespace

// While a hand shows its gesture (a press and a lift, or a whole stroke), it covers no letter of
// any button's label, outline included, in any language, and it keeps above the banner.
TEST_P(HintHandIn, TheHandLeavesEveryButtonLabelReadableAndKeepsAboveTheBanner) {
    for (const HintStart& level : kStarts) {
        SCOPED_TRACE("scene " + std::to_string(level.scene));
        const std::string data = tempDir("hint-hand");
        std::map<std::string, int> settings = level.settings;
        settings["Scene"] = level.scene;
        settings["val"] = 1;
        seedSettings(data, settings);
        GameRun run({.dataDir = data,
                     .script = std::string("wait-scene ") + std::to_string(level.scene) + "\n" + level.script,
                     .language = GetParam()});
        ASSERT_TRUE(run.untilScene(std::to_string(level.scene), 30.0));
        engine::Entity* hand = run.find("HintHand");
        ASSERT_NE(hand, nullptr);
        ASSERT_TRUE(run.until([&] { return hand->get<engine::UIImage>()->color.a >= 1.0f; }, 5.0)) << "no hand";
        const auto banner = run.runtime().ads().banner();
        ASSERT_TRUE(banner.has_value());
        const float bannerTop = banner->area.y + banner->area.height;
        int covered = 0, low = 0;
        for (int step = 0; step < 75; ++step) {  // 1.25 s: a press and a lift, or a stroke
            run.frame();
            const engine::UiNode* node = run.runtime().uiLayout().find(hand->id());
            ASSERT_NE(node, nullptr);
            const std::vector<glm::vec2> quad = handCorners(*node, *hand->get<engine::UIRect>());
            for (glm::vec2 p : quad)
                if (p.y < bannerTop && low++ == 0)
                    ADD_FAILURE() << "a corner of the hand at y " << p.y << " goes below the banner's top at " << bannerTop;
            for (const engine::LaidOutText& t : engine::layOutTexts(run.runtime(), engine::kReferenceWidth)) {
                const engine::Entity* label = run.world().get(t.entity);
                bool onButton = false;
                for (const engine::Entity* up = label; up && !onButton; up = up->parent())
                    onButton = up->get<engine::UIButton>() != nullptr;
                if (!onButton || t.inkSize.x <= 0.0f) continue;
                const glm::vec2 outline(0.08f * t.drawnSize);
                if (overlaps(quad, t.inkMin - outline, t.inkMin + t.inkSize + outline) && covered++ == 0)
                    ADD_FAILURE() << "at " << run.time() << " s the hand (x "
                                  << std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x}) << ".."
                                  << std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x}) << ") covers \"" << t.text
                                  << "\" of " << label->path() << " (ink x " << t.inkMin.x << ".."
                                  << t.inkMin.x + t.inkSize.x << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, HintHandIn, ::testing::Values("en", "es", "pt-BR", "de", "fr", "ru", "tr", "ja"),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                             std::string name = test.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
