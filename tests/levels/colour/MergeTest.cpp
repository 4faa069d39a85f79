// Scene 6, the colour merge: the balls untouchable until the pick, one dragged into the other
// through the pointer, the merge's timeline from the first contact (meet, shrink, grow, the hop
// of a right pick, the verdict, the hand-off), a drag held outside its bounds and let go, the
// variant cycle and the third hand-off of a run through the loading screen.
#include <gtest/gtest.h>

#include "levels/colour/MergeColorSceneHandler.h"
#include "platform/runtime/Runtime.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

const std::vector<std::string> kMixes{"Orange", "Green", "Purple", "Pink", "Brown", "Teal", "Grey"};
const std::vector<std::string> kFirst{"Red", "Blue", "Red", "Red", "Red", "Blue", "Black"};
const std::vector<std::string> kSecond{"Yellow", "Yellow", "Blue", "White", "Green", "Green", "White"};
const std::vector<std::string> kOffered{"Orange", "Green", "Purple", "Pink", "Brown",
                                        "Teal",   "Grey",  "Red",    "Blue", "Yellow"};

// Where the balls stand on the reference screen (the left one is sphere1).
const glm::vec2 kLeftBall{244, 1206};
const glm::vec2 kRightBall{834, 1206};

std::string pickAllBut(const std::string& colour) {
    std::vector<std::string> others;
    for (const std::string& name : kOffered)
        if (name != colour) others.push_back(name);
    return clickAnyOption(others);
}

std::string at(glm::vec2 p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

// Pick, then drag one ball most of the way to the other.
std::string pickThenMerge(const std::string& pick, bool fromLeft = true) {
    const glm::vec2 from = fromLeft ? kLeftBall : kRightBall;
    const glm::vec2 to = fromLeft ? glm::vec2(760, 1206) : glm::vec2(320, 1206);
    return "wait-scene 6\nwait 1\n" + pick + "wait 1\ndrag " + at(from) + " " + at(to) + " 1.0\n";
}

bool colliderOn(const Entity* e) { return e->get<engine::Collider>()->enabled; }
bool animating(const Entity* e) {
    const auto* a = e->get<engine::AnimationPlayer>();
    return a && a->enabled;
}

}  // namespace

// ---- a right and a wrong pick, from the layout to the hand-off ---------------------------------

struct MergeCase {
    const char* name;
    bool right;
    bool fromLeft;  // which ball is dragged
};

class MergePick : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergePick, TheMergeTimelineFromTheFirstContactToTheHandOff) {
    const MergeCase c = GetParam();
    ColourRun r({6}, {{"Scene", 6}}, pickThenMerge(c.right ? clickAnyOption({"Orange"}) : pickAllBut("Orange"), c.fromLeft));
    ASSERT_TRUE(r->ok());
    ASSERT_TRUE(r->untilScene("6", 10.0));
    r->frame();
    MergeColorSceneHandler* h = r.handler<MergeColorSceneHandler>();
    ASSERT_TRUE(h);
    Entity* s1 = h->sphere1.get();
    Entity* s2 = h->sphere2.get();
    Entity* mix = h->finalSphere.get();
    Entity* hint = h->Merge.get();
    ASSERT_TRUE(s1 && s2 && mix && hint);

    // Variant 0: red and yellow make orange; the balls carry their colours' names.
    EXPECT_EQ(s1->name, "Red");
    EXPECT_EQ(s2->name, "Yellow");
    EXPECT_EQ(mix->name, "Orange");
    EXPECT_EQ(h->correctName, "Orange");
    EXPECT_EQ(s1->get<engine::MeshRenderer>()->materials[0]->name, "MergeRed");
    EXPECT_EQ(s2->get<engine::MeshRenderer>()->materials[0]->name, "MergeYellow");
    EXPECT_EQ(mix->get<engine::MeshRenderer>()->materials[0]->name, "MergeOrange");
    EXPECT_EQ(mix->localScale, glm::vec3(0.0f));
    const engine::CameraView camera = engine::CameraView::of(r->world());
    EXPECT_LT(glm::distance(*camera.worldToScreen(s1->worldPosition()), kLeftBall), 30.0f);
    EXPECT_LT(glm::distance(*camera.worldToScreen(s2->worldPosition()), kRightBall), 30.0f);
    const glm::vec3 mixAt = mix->worldPosition();

    // Untouchable until the pick; then the balls and the hint wake up.
    for (Entity* s : {s1, s2}) {
        EXPECT_FALSE(colliderOn(s));
        EXPECT_FALSE(animating(s));
        EXPECT_EQ(s->tag, "Player");
    }
    EXPECT_FALSE(animating(hint));
    ASSERT_TRUE(r->until([&] { return !h->userSelected.empty(); }, 3.0));
    for (Entity* s : {s1, s2}) {
        EXPECT_TRUE(colliderOn(s));
        EXPECT_TRUE(animating(s));
    }
    EXPECT_TRUE(animating(hint));
    EXPECT_EQ(h->userSelected == "Orange", c.right);
    EXPECT_EQ(h->counter, 0);

    // The first contact starts the merge; the balls stop following the pointer for good.
    ASSERT_TRUE(r->until([&] { return h->counter > 0; }, 4.0));
    const double contact = r->time();
    r->frame();
    for (Entity* s : {s1, s2}) {
        EXPECT_EQ(s->behaviour<DragScript>(), nullptr);
        EXPECT_EQ(s->get<engine::AnimationPlayer>(), nullptr);
    }
    EXPECT_FALSE(animating(hint));

    // Then, one step after another: met at 1 s, shrunk by 3 s, the mix grown by 5 s.
    double met = -1, shrunk = -1, grown = -1, magic = -1, growSound = -1, hintGone = -1;
    ASSERT_TRUE(r->until(
        [&] {
            const double t = r->time() - contact;
            if (met < 0 && s1->localPosition.x == 0.0f && s2->localPosition.x == 0.0f) met = t;
            if (shrunk < 0 && s2->localScale == glm::vec3(0.0f) && s1->localScale == glm::vec3(0.0f)) shrunk = t;
            if (grown < 0 && mix->localScale == glm::vec3(2.0f)) grown = t;
            if (magic < 0 && h->magicSfx->isPlaying()) magic = t;
            if (growSound < 0 && h->magicSfx1->isPlaying()) growSound = t;
            if (hintGone < 0 && !hint->activeSelf()) hintGone = t;
            return GameManager::i->winCounter + GameManager::i->loseCounter > 0;
        },
        10.0));
    const double judged = r->time();
    constexpr double kSlack = 3 * kFrame;  // each step of the chain starts on a frame boundary
    EXPECT_NEAR(met, 1.0, kSlack);
    EXPECT_NEAR(magic, 1.0, kSlack);
    EXPECT_NEAR(shrunk, 3.0, kSlack);
    EXPECT_NEAR(growSound, 3.0, kSlack);
    EXPECT_NEAR(grown, 5.0, kSlack);
    EXPECT_NEAR(hintGone, 0.5, kSlack);
    EXPECT_NEAR(judged - contact, c.right ? 8.0 : 7.0, kSlack) << "a right pick hops for a second first";
    for (const auto& fx : h->magicFx) EXPECT_EQ(fx->plays, 1u);

    EXPECT_EQ(h->ConfettiFx->plays, c.right ? 1u : 0u);
    EXPECT_EQ(h->winSfx->isPlaying(), c.right);
    EXPECT_EQ(h->loseFx->isPlaying(), !c.right);
    EXPECT_EQ(GameManager::i->winCounter, c.right ? 1 : 0);
    EXPECT_EQ(GameManager::i->loseCounter, c.right ? 0 : 1);
    // The hop lands where the mix grew, and the wobble ends on its full size.
    EXPECT_LT(glm::distance(mix->worldPosition(), mixAt), 1e-4f);
    EXPECT_EQ(mix->localScale, glm::vec3(2.0f));
    Entity* mark = c.right ? h->tick.get() : h->cross1.get();
    r->seconds(0.5 + kFrame);
    EXPECT_EQ(fill(mark), 1.0f);
    EXPECT_TRUE(shown(mark));

    ASSERT_TRUE(r->untilScene("7", 4.0));
    EXPECT_NEAR(r->time() - judged, 3.0, kFrameSlack);
    Trace trace = r->finish();
    EXPECT_EQ(eventsOf(trace, "log", "text", "AnimationStarted").size(), 1u);
    EXPECT_EQ(r.stored("ColorMerge"), 1);
    EXPECT_EQ(r.stored("MorselaLevel"), 1);
    EXPECT_EQ(r.stored(c.right ? "Win" : "Lose"), 1);
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "6", "7"}));
}

INSTANTIATE_TEST_SUITE_P(Picks, MergePick,
                         ::testing::Values(MergeCase{"RightDraggingTheLeftBall", true, true},
                                           MergeCase{"WrongDraggingTheRightBall", false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- dragging: nothing before the pick, the bounds, the spring back --------------------------

TEST(Merge, ABallHeldOutsideItsBoundsStopsOnThemAndSpringsBackWhenLetGo) {
    // A drag before the pick, then the pick, then the left ball pulled far up and to the left.
    const std::string script = "wait-scene 6\nwait 0.5\ndrag " + at(kLeftBall) + " 700 1206 0.5\nwait 0.3\n" +
                               pickAllBut("") + "wait 1\npress " + at(kLeftBall) + "\nmove 20 1800 0.4\nwait 0.5\n" +
                               "release\n";
    ColourRun r({6}, {{"Scene", 6}}, script);
    ASSERT_TRUE(r->untilScene("6", 10.0));
    r->frame();
    MergeColorSceneHandler* h = r.handler<MergeColorSceneHandler>();
    Entity* ball = h->sphere1.get();
    DragScript* drag = ball->behaviour<DragScript>();
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->canDrag);
    const glm::vec3 start = ball->worldPosition();
    EXPECT_EQ(drag->startPos, start);

    // Before the pick the balls cannot be taken.
    ASSERT_TRUE(r->until([&] { return !h->userSelected.empty(); }, 4.0));
    EXPECT_EQ(ball->worldPosition(), start);

    // Held far outside: each axis stops on its own bound.
    ASSERT_TRUE(r->until([&] { return r->runtime().pointer().held; }, 3.0));
    r->seconds(0.6);
    ASSERT_TRUE(r->runtime().pointer().held);
    const glm::vec3 held = ball->worldPosition();
    EXPECT_EQ(held.x, drag->maxX) << "the screen's left is the world's +x";
    EXPECT_EQ(held.y, drag->maxY);
    EXPECT_GE(held.z, drag->minZ);
    EXPECT_LE(held.z, drag->maxZ);
    EXPECT_EQ(drag->pos, held);
    EXPECT_TRUE(animating(ball));

    // Let go: back where it stood in 0.25 s and at scale 2 in 0.5 s, no longer pulsing.
    ASSERT_TRUE(r->until([&] { return !r->runtime().pointer().held; }, 2.0));
    const double released = r->time();
    EXPECT_FALSE(animating(ball));
    double home = -1, sized = -1;
    r->until(
        [&] {
            if (home < 0 && ball->worldPosition() == start) home = r->time() - released;
            if (sized < 0 && ball->localScale == glm::vec3(2.0f)) sized = r->time() - released;
            return home >= 0 && sized >= 0;
        },
        1.0);
    EXPECT_NEAR(home, 0.25, kFrameSlack);
    EXPECT_NEAR(sized, 0.5, kFrameSlack);
    EXPECT_EQ(h->counter, 0) << "the balls never touched";
    r->seconds(1.0);
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);
}

// ---- the variant cycle -----------------------------------------------------------------------

class MergeVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(MergeVariant, PlaysTheStoredMixAndStoresTheNext) {
    const VariantCase c = GetParam();
    ColourRun r({6}, {{"Scene", 6}, {"ColorMerge", c.stored}}, pickThenMerge(pickAllBut("")));
    ASSERT_TRUE(r->untilScene("6", 10.0));
    r->frame();
    MergeColorSceneHandler* h = r.handler<MergeColorSceneHandler>();
    ASSERT_TRUE(h);
    const size_t v = size_t(c.played);
    EXPECT_EQ(h->mainMat, c.played);
    EXPECT_EQ(h->sphere1->name, kFirst[v]);
    EXPECT_EQ(h->sphere2->name, kSecond[v]);
    EXPECT_EQ(h->finalSphere->name, kMixes[v]);
    EXPECT_EQ(h->correctName, kMixes[v]);
    EXPECT_EQ(h->finalSphere->get<engine::MeshRenderer>()->materials[0], h->mat3[v].mat3);
    EXPECT_EQ((h->rand == 1 ? h->right : h->left)->name, kMixes[v]);
    ASSERT_TRUE(r->untilScene("7", 20.0));
    EXPECT_EQ(r.stored("ColorMerge"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cycle, MergeVariant,
                         ::testing::Values(VariantCase{0, 0, 1}, VariantCase{3, 3, 4}, VariantCase{6, 6, 0},
                                           // Stored indexes that do not fit read as the first mix.
                                           VariantCase{7, 0, 1}, VariantCase{-2, 0, 1}),
                         storedName);

// ---- the third hand-off of a run -------------------------------------------------------------

TEST(Merge, TheThirdHandOffOfARunGoesThroughTheLoadingScreenToScene7) {
    // Stand-ins for scenes 4 and 5 hand off first, so scene 6's is the third.
    ColourRun r({6}, {{"Scene", 4}}, pickThenMerge(pickAllBut("")) + "wait-scene 0\nwait 1\nclick NextButton\n");
    ASSERT_TRUE(r->untilScene("6", 15.0));
    ASSERT_TRUE(r->untilScene("0", 20.0));
    r.checkThirdHandOff(7);
    EXPECT_EQ(r.stored("ColorMerge"), 1);
    ASSERT_TRUE(r->untilScene("7", 10.0));
    EXPECT_TRUE(shown(r->find("/GameManager/ScorePanel")));
    Trace trace = r->finish();
    EXPECT_EQ(scenesLoaded(trace), (std::vector<std::string>{"0", "4", "5", "6", "0", "7"}));
}
