// Scene 12, the soap bar: a right and a wrong pick through the cut (the wire's travel, the
// sound, the pieces it frees), the verdict 6 s after the press and the hand-off 2 s after it;
// the three bars in turn, each with its colour slot and the spin of the second; a piece
// touched twice freed once; the third hand-off through scene 0.
#include <gtest/gtest.h>

#include "levels/colour/SoapCuttingHandler.h"
#include "platform/core/EntityTweens.h"
#include "tests/levels/colour/ColourRun.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {

// Child 0 of the active bar groups the pieces, while child 1 is the inner mesh. The list is built
// anew on each call because freed pieces are destroyed some seconds later, so its pointers must
// not be kept across that time.
std::vector<Entity*> piecesOf(SoapCuttingHandler& h) {
    std::vector<Entity*> out;
    Entity* group = h.activeObject->child(0);
    for (size_t i = 0; i < group->childCount(); ++i) out.push_back(group->child(i));
    return out;
}

// The tag marks a piece the wire has touched. The count can fall again, since a destroyed piece is
// no longer among the children.
int freed(SoapCuttingHandler& h) {
    int n = 0;
    for (Entity* p : piecesOf(h)) n += p->tag == "Changed" ? 1 : 0;
    return n;
}

// Laid out, then picked by the player's pointer and cut.
SoapCuttingHandler* pickAndCut(ColourRun& r, bool right) {
    // Null means that the scene or its handler never came up, so callers assert the result before
    // using it. Calling this with scene 12 already on screen is fine: SoapPick does so after
    // looking at the untouched bar.
    if (!r->untilScene("12", 10.0)) return nullptr;
    r->seconds(1.0);
    SoapCuttingHandler* h = r.handler<SoapCuttingHandler>();
    if (!h) return nullptr;
    r.click(*optionOf(*h, right));
    r->seconds(0.6);
    // Nothing runs after this click, so a caller that reads the clock on return gets the time of
    // the press.
    r.click(*h->mainButton);
    return h;
}

}  // namespace

class SoapPick : public ::testing::TestWithParam<bool> {};

TEST_P(SoapPick, TheWireCutsTheTopAwayAndTheVerdictComesSixSecondsAfterThePress) {
    const bool right = GetParam();
    ColourRun r({12}, {{"Scene", 12}});
    ASSERT_TRUE(r->untilScene("12", 10.0));
    r->frame();
    SoapCuttingHandler* h = r.handler<SoapCuttingHandler>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->activeObject->name, "Soap1");
    // The colour is random on each visit, so the expected name is looked up through mainMat
    // instead of being written out.
    EXPECT_EQ(h->correctName, h->mat1[size_t(h->mainMat)].colorName);
    EXPECT_EQ((h->rand == 1 ? h->right : h->left)->name, h->correctName);
    // The colliders stay off until the press, so the wire cannot free a piece before the cut
    // begins.
    for (Entity* piece : piecesOf(*h)) EXPECT_FALSE(piece->get<engine::Collider>()->enabled);
    const glm::vec3 rest = h->Knife->localPosition;

    h = pickAndCut(r, right);
    ASSERT_TRUE(h);
    const double pressed = r->time();  // the release of the click ran the button in the last frame
    EXPECT_EQ(h->userSelected, optionOf(*h, right)->name);
    EXPECT_FALSE(shown(h->mainButton.get()));
    EXPECT_TRUE(h->sandSfx->isPlaying());
    for (Entity* piece : piecesOf(*h)) EXPECT_TRUE(piece->get<engine::Collider>()->enabled);
    EXPECT_EQ(h->Knife->localPosition.z, rest.z) << "no time into the cut in the frame of the press";
    r->frame();
    EXPECT_LT(h->Knife->localPosition.z, rest.z);

    // One frame of the cut has already run, so this wait ends exactly 2 s after the press.
    r->seconds(2.0 - kFrame);
    EXPECT_NEAR(h->Knife->localPosition.z, -2.4f, 0.02f);
    EXPECT_FALSE(h->sandSfx->isPlaying()) << "the sound stops when the wire is through";
    // The wire lifts the whole top layer, nothing below it.
    for (Entity* piece : piecesOf(*h)) {
        // A local height of 0.5 separates the top layer from the rest. Each later check uses this
        // flag both ways: a top piece must be freed, and a lower one must keep its tag, its layer
        // and its kinematic body.
        const bool top = piece->localPosition.y > 0.5f;
        SCOPED_TRACE(piece->name);
        EXPECT_EQ(piece->tag, top ? "Changed" : "Idle");
        EXPECT_EQ(piece->layer, top ? KnifeCutter::kChangedLayer : 0);
        EXPECT_EQ(piece->get<engine::RigidBody>()->isKinematic, !top);
        if (top) { EXPECT_GT(piece->get<engine::RigidBody>()->velocity.y, 0.1f) << "pushed up"; }
    }
    r->seconds(1.0 - kFrame);
    EXPECT_NEAR(h->Knife->localPosition.z, -2.6f, 0.02f);
    // The waits since the press add up to 4 s and one frame: 2, then 1 less a frame, then 1 plus
    // two frames. The extra frame makes sure the wire has been moved away by the time it is
    // checked.
    r->seconds(1.0 + 2 * kFrame);
    EXPECT_EQ(h->Knife->localPosition, glm::vec3(20.0f, 0.0f, 0.0f)) << "gone";
    EXPECT_EQ(GameManager::i->winCounter + GameManager::i->loseCounter, 0);

    ASSERT_TRUE(r->untilScene("13", 6.0));
    EXPECT_EQ(r.stored("SoapCutting"), 1);
    EXPECT_EQ(r.stored(right ? "Win" : "Lose"), 1);
    EXPECT_EQ(r.stored(right ? "Lose" : "Win"), 0);
    Trace trace = r->finish();
    const auto verdict = eventTimes(trace, "set", "key", right ? "Win" : "Lose");
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_NEAR(verdict[0] - pressed, 6.0, kTraceRounding);
    EXPECT_NEAR(eventTimes(trace, "scene", "name", "13")[0] - verdict[0], 2.0, kFrameSlack)
        << "this level hands off 2 s after its verdict";
}

INSTANTIATE_TEST_SUITE_P(Pick, SoapPick, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "Right" : "Wrong"); });

TEST(SoapCutting, TheVerdictShowsItsMarkConfettiAndSound) {
    ColourRun r({12}, {{"Scene", 12}});
    SoapCuttingHandler* h = pickAndCut(r, true);
    ASSERT_TRUE(h);
    ASSERT_TRUE(r->until([&] { return GameManager::i->winCounter == 1; }, 8.0));
    EXPECT_EQ(h->ConfettiFx->plays, 1u);
    EXPECT_TRUE(h->winSfx->isPlaying());
    r->seconds(0.5 + kFrame);
    EXPECT_EQ(fill(h->tick.get()), 1.0f);
    EXPECT_EQ(fill(h->cross.get()), 0.0f);
}

// One row of the bar cycle: the number stored before the visit, what the level must show for it,
// and the number it must store on leaving.
struct BarCase {
    int stored;
    const char* bar;
    size_t slot;  // the inner mesh's material that takes the colour
    bool spins;
    int after;
};

class SoapBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(SoapBar, ShowsTheStoredBarWithItsColourSlotAndStoresTheNext) {
    const BarCase c = GetParam();
    const std::string script = "wait-scene 12\nwait 1\n" + clickAnyColour() + "wait 0.6\nclick MainButton\n";
    ColourRun r({12}, {{"Scene", 12}, {"SoapCutting", c.stored}}, script);
    ASSERT_TRUE(r->untilScene("12", 10.0));
    r->frame();
    SoapCuttingHandler* h = r.handler<SoapCuttingHandler>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->activeObject->name, c.bar);
    for (auto& bar : h->mainObjects) EXPECT_EQ(shown(bar.get()), bar == h->activeObject);
    const auto& materials = h->activeObject->child(1)->get<engine::MeshRenderer>()->materials;
    // Asserted, not just expected, because the next line indexes this list. The first bar's inner
    // mesh has a single material and takes the colour in slot 0; the other two have a second one
    // and take it in slot 1.
    ASSERT_GT(materials.size(), c.slot);
    EXPECT_EQ(materials[c.slot], h->mat1[size_t(h->mainMat)].mat1);
    EXPECT_EQ(materials.size(), c.slot == 0 ? 1u : 2u);

    // The first pieces the wire frees spin about x on the second bar only.
    ASSERT_TRUE(r->until([&] { return freed(*h) > 0; }, 6.0));
    for (Entity* piece : piecesOf(*h)) {
        // Pieces the wire has not reached yet are skipped. The wait above guarantees that at least
        // one piece gets past this line.
        if (piece->tag != "Changed") continue;
        const glm::vec3 spin = piece->get<engine::RigidBody>()->angularVelocity;
        if (c.spins) {
            EXPECT_NEAR(spin.x, 3.0f, 0.05f);
        } else {
            EXPECT_NEAR(spin.x, 0.0f, 0.05f);
        }
        EXPECT_NEAR(spin.y, 0.0f, 0.05f);
        EXPECT_NEAR(spin.z, 0.0f, 0.05f);
    }
    ASSERT_TRUE(r->untilScene("13", 12.0));
    EXPECT_EQ(r.stored("SoapCutting"), c.after);
}

// The third bar wraps the stored number to 0. A stored 5 is outside the three bars and plays the
// first one, so 1 is stored next.
INSTANTIATE_TEST_SUITE_P(Cycle, SoapBar,
                         ::testing::Values(BarCase{0, "Soap1", 0, false, 1}, BarCase{1, "Soap2", 1, true, 2},
                                           BarCase{2, "Soap3", 1, false, 0}, BarCase{5, "Soap1", 0, false, 1}),
                         [](const auto& test) {
                             // The stored number is part of the name because Soap1 appears twice,
                             // as Soap1From0 and Soap1From5, and test names must be unique.
                             return std::string(test.param.bar) + "From" + std::to_string(test.param.stored);
                         });

TEST(SoapCutting, TheColourIsDrawnAfreshOnEveryVisit) {
    // Ten seeds must give at least four different colours, so a fixed colour fails while chance
    // repeats are allowed. The script is empty because only the start of the level matters here.
    std::set<int> colours;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        ColourRun r({12}, {{"Scene", 12}}, "", seed);
        ASSERT_TRUE(r->untilScene("12", 10.0));
        r->frame();
        colours.insert(r.handler<SoapCuttingHandler>()->mainMat);
    }
    EXPECT_GE(colours.size(), 4u);
}

TEST(SoapCutting, APieceTouchedTwiceIsFreedOnceFadesAndGoes) {
    ColourRun r({12}, {{"Scene", 12}});
    SoapCuttingHandler* h = pickAndCut(r, true);
    ASSERT_TRUE(h);
    ASSERT_TRUE(r->until([&] { return freed(*h) > 0; }, 3.0));
    const double touched = r->time();
    Entity* piece = nullptr;
    for (Entity* p : piecesOf(*h))
        if (p->tag == "Changed") piece = p;
    // The reference looks the piece up by its id and turns false once the piece is destroyed. The
    // raw pointer would be left dangling, so the later checks go through the reference.
    const engine::Ref<Entity> ref(piece->id());
    r->seconds(0.5);
    // The speed half a second after the touch is the baseline. The piece keeps rising at this
    // speed, so a second push would show up as a difference.
    const float rising = piece->get<engine::RigidBody>()->velocity.y;
    ASSERT_GT(rising, 0.1f);
    // The wire is brought back through the piece: no second push.
    r->seconds(2.0);
    // A tween still running on the wire would carry it off the spot where the test puts it.
    killAllTweens(*h->Knife);
    // The wire is first parked 3 units above the piece and then dropped onto it, so that the
    // second placement is a new contact. This ends about 2.7 s after the touch, just before the
    // fade begins.
    h->Knife->setWorldPosition(ref->worldPosition() + glm::vec3(0.0f, 3.0f, 0.0f));
    r->seconds(0.1);
    h->Knife->setWorldPosition(ref->worldPosition());
    r->seconds(0.1);
    EXPECT_EQ(ref->tag, "Changed");
    EXPECT_NEAR(ref->get<engine::RigidBody>()->velocity.y, rising, 0.02f);
    // It fades from 3 s after the touch, over 1 s, and is gone at 4.5 s.
    ASSERT_TRUE(r->until([&] { return r->time() >= touched + 3.5; }, 2.0));
    // Halfway through the fade the alpha should be near 0.5; the wide bounds only rule out a fade
    // that has not begun or is already over.
    const float alpha = ref->get<engine::MeshRenderer>()->materials[0]->color.a;
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    ASSERT_TRUE(r->until([&] { return !ref; }, 2.0));
    EXPECT_NEAR(r->time() - touched, 4.5, kFrameSlack);
}

TEST(SoapCutting, TheThirdHandOffOfARunGoesThroughTheLoadingScreen) {
    ColourRun r({12}, {{"Scene", 10}});
    ASSERT_TRUE(pickAndCut(r, false));
    ASSERT_TRUE(r->untilScene("0", 12.0));
    r.checkThirdHandOff(13);
    EXPECT_EQ(r.stored("SoapCutting"), 1);
    // Starting at 10 makes the hand-off from 12 the third of the run. The list ends at "0" because
    // this test never clicks on from the loading screen.
    EXPECT_EQ(scenesLoaded(r->finish()), (std::vector<std::string>{"0", "10", "11", "12", "0"}));
}
