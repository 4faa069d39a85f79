// Every text a player can be shown fits the box its design gives it, on the lines its design
// gives it, at its own size in English and shrunk no further than kLeastShrink in the other
// languages, whose words are longer (German, Russian) or set in another font (Japanese): each label of every scene (the prefabs' with the overrides the
// scenes give them), the texts set while a level plays, and the ad layer's banners, overlays
// and countdowns, laid out as a frame draws them at 540x960 and 1080x1920. Where a question
// sits over a level's moving object, it stays clear of that object's parts at their key poses
// (their bounds seen through the camera).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/GameManager.h"
#include "platform/admediation/AdMediation.h"
#include "platform/lang/Lang.h"
#include "platform/present/Present.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Ui.h"
#include "tests/support/GameRun.h"
#include "tests/support/MeshCorners.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;
using engine::LaidOutText;

namespace {

const float kViewWidths[] = {540.0f, 1080.0f};
const std::vector<std::string> kLanguages = {"en", "es", "pt-BR", "de", "fr", "ru", "tr", "ja"};
// A translation may take a label down to this share of its design size, and no further: below
// it a button's word or a question reads too small beside the rest.
constexpr float kLeastShrink = 0.7f;

std::string describe(engine::World& world, const LaidOutText& t) {
    const Entity* e = world.get(t.entity);
    std::string where = e ? e->path() : std::string("the ad layer");
    return where + " \"" + t.text + "\": " + std::to_string(t.lines) + " line(s) at " + std::to_string(int(t.drawnSize)) +
           " px where its design gives it " + std::to_string(t.designLines) + " at " + std::to_string(int(t.designSize)) +
           " px in a box of " + std::to_string(int(t.size.x)) + "x" + std::to_string(int(t.size.y));
}

// The design is English's: English fits it exactly, the others on its lines within kLeastShrink.
void expectAllFit(engine::World& world, const std::vector<LaidOutText>& texts, float width) {
    const std::string& language = world.services.strings->language();
    for (const LaidOutText& t : texts) {
        if (language == "en") {
            EXPECT_TRUE(t.fitsAsDesigned) << "at a view " << width << " wide, " << describe(world, t);
            continue;
        }
        const bool fits = t.fitsAsDesigned || (t.lines <= t.designLines && t.drawnSize >= kLeastShrink * t.designSize);
        EXPECT_TRUE(fits) << language << ", at a view " << width << " wide, " << describe(world, t) << " ("
                          << int(100.0f * t.drawnSize / t.designSize + 0.5f) << "%)";
    }
}

class LabelFitIn : public ::testing::TestWithParam<std::string> {};

// Shows every UI element of the world, as the design has them all, for a layout of them all.
// An element the scene starts at no size grows in to its full size, at which it is laid out.
void showAllUi(engine::World& world) {
    world.forEachEntity([](Entity& e) {
        if (!e.get<engine::UIRect>() && !e.get<engine::Canvas>()) return;
        e.setActive(true);
        for (int axis = 0; axis < 3; ++axis)
            if (e.localScale[axis] == 0.0f) e.localScale[axis] = 1.0f;
    });
}

GameRun startAt(int scene, const std::string& data, const std::string& ads = "watch", const std::string& language = "") {
    seedSettings(data, {{"Scene", scene}, {"val", 1}});
    return GameRun({.dataDir = data, .ads = ads, .language = language});
}

}  // namespace

// Each scene just as its file lays it out (the frame it has loaded, before any of its code has
// run), with every element shown: its labels fit as designed.
TEST_P(LabelFitIn, EveryLabelOfEverySceneFitsItsBoxOnItsLines) {
    for (int scene = 1; scene <= 15; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        GameRun run = startAt(scene, tempDir("labels"), "watch", GetParam());
        ASSERT_TRUE(run.ok());
        if (scene == 1) {  // the loading scene, on the way
            showAllUi(run.world());
            const engine::UiLayout all = engine::layoutUi(run.world());
            for (float width : kViewWidths) expectAllFit(run.world(), engine::layOutTexts(run.runtime(), width, all), width);
        }
        ASSERT_TRUE(run.untilScene(std::to_string(scene), 20.0));
        showAllUi(run.world());
        const engine::UiLayout all = engine::layoutUi(run.world());
        for (float width : kViewWidths) expectAllFit(run.world(), engine::layOutTexts(run.runtime(), width, all), width);
    }
}

// The texts a level sets as it plays (the rope level's plate numbers), as the built-in player
// meets them: every label whose text is no longer the one its scene gave it. (The score panel's
// numbers, which may shrink to hold five digits, have their own test.)
TEST_P(LabelFitIn, TextsSetWhileALevelPlaysFitAsDesigned) {
    GameRun run = startAt(14, tempDir("labels"), "watch", GetParam());
    ASSERT_TRUE(run.untilScene("14", 20.0));
    std::map<std::uint64_t, std::string> fromScene;
    run.world().forEachEntity([&](Entity& e) {
        if (const engine::TextLabel* label = e.get<engine::TextLabel>()) fromScene[e.id().key()] = label->text;
    });
    int checked = 0;
    for (int step = 0; step < 8; ++step) {
        run.seconds(0.25);
        for (float width : kViewWidths)
            for (const LaidOutText& t : engine::layOutTexts(run.runtime(), width)) {
                const Entity* e = run.world().get(t.entity);
                if (!e || (e->parent() && e->parent()->name == "ScorePanel")) continue;
                auto given = fromScene.find(e->id().key());
                if (given == fromScene.end() || given->second == t.text) continue;
                ++checked;
                SCOPED_TRACE("at " + std::to_string(run.time()) + " s");
                expectAllFit(run.world(), {t}, width);
            }
    }
    EXPECT_GT(checked, 0) << "the plate numbers were never set";
}

// The ad layer: a banner of each network, top and bottom, and both fullscreen overlays through
// their whole countdown to the line that follows it.
TEST_P(LabelFitIn, TheAdLayerTextsFitAsDesignedThroughTheirCountdowns) {
    GameRun run = startAt(3, tempDir("labels"), "interactive", GetParam());
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("3", 20.0));
    engine::AdMediation& ads = run.runtime().ads();
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        for (float width : kViewWidths) expectAllFit(run.world(), engine::layOutTexts(run.runtime(), width), width);
    };
    for (const char* network : {"AdMob", "Chartboost", "VideoNetwork"})
        for (engine::BannerPosition at : {engine::BannerPosition::top, engine::BannerPosition::bottom}) {
            ads.hideBanner();
            ads.showBanner(at, network);
            run.frame();
            check(std::string("a banner of ") + network);
        }
    // A fullscreen ad's texts keep clear of its card's edges, and its countdown of the pill's
    // round ends (and of the rewarded video's gift): the card and the pill as the layer draws
    // them, in reference units.
    const glm::vec4 card{90.0f, 250.0f, 900.0f, 1400.0f}, pill{170.0f, 360.0f, 740.0f, 140.0f};
    constexpr float kCardMargin = 80.0f, kPillMargin = 50.0f, kGift = 130.0f;
    auto checkMargins = [&](bool rewarded, const std::string& what) {
        if (::testing::Test::HasFailure()) return;  // one fault told, not one a quarter second
        SCOPED_TRACE(what);
        for (float width : kViewWidths) {
            const float scale = width / 1080.0f;
            int inCard = 0;
            for (const LaidOutText& t : engine::layOutTexts(run.runtime(), width)) {
                const glm::vec2 centre = (t.min + 0.5f * t.size) / scale;
                if (t.entity || centre.y < card.y || centre.y > card.y + card.w) continue;  // the game's, or the banner
                ++inCard;
                const bool inPill = centre.y < pill.y + pill.w;
                const float left = inPill ? pill.x + (rewarded ? kGift : kPillMargin) : card.x + kCardMargin;
                const float right = inPill ? pill.x + pill.z - kPillMargin : card.x + card.z - kCardMargin;
                EXPECT_GE(t.inkMin.x / scale, left - 0.5f) << "\"" << t.text << "\" at a view " << width << " wide";
                EXPECT_LE((t.inkMin.x + t.inkSize.x) / scale, right + 0.5f)
                    << "\"" << t.text << "\" at a view " << width << " wide";
            }
            EXPECT_EQ(inCard, 3) << "the title, the network and the countdown";
        }
    };
    for (bool rewarded : {true, false})
        for (const char* network : {"", "AdMob", "Chartboost", "VideoNetwork"}) {  // "": the first that serves
            if (rewarded) ads.showRewardedVideo([](bool) {}, network);
            else ads.showInterstitial(network);
            run.frame();
            ASSERT_TRUE(ads.overlay().has_value()) << network;
            const std::string what =
                std::string(rewarded ? "the rewarded video" : "the interstitial") + " of " + ads.overlay()->network;
            for (int step = 0; step < 60 && ads.overlay(); ++step) {  // every quarter second, 15 s at most
                check(what + " at " + std::to_string(step * 0.25) + " s");
                checkMargins(rewarded, what + " at " + std::to_string(step * 0.25) + " s");
                run.seconds(0.25);
                if (step == 56) ads.closePressed();
            }
            run.frame();  // its close delivered
        }
}

// The texts put on screen by code: the result line with every result text (its colour the
// longest there is, in the language's own words), and a swatch's name label with every colour.
TEST_P(LabelFitIn, TheResultLineAndTheColourNamesFitAsDesigned) {
    GameRun run = startAt(3, tempDir("labels"), "watch", GetParam());
    ASSERT_TRUE(run.untilScene("3", 20.0));
    run.world().services.settings->setInt("settings.colour_names", 1);
    run.frame();
    const engine::Strings& strings = *run.world().services.strings;
    std::vector<std::string> colours, results;
    for (const auto& [id, entry] : strings.table("en")->texts) {
        if (id.rfind("colour.", 0) == 0 && id != "colour.question") colours.push_back(id);
        if (id.rfind("result.", 0) == 0) results.push_back(id);
    }
    ASSERT_GE(colours.size(), 7u);
    ASSERT_GE(results.size(), 10u);
    Entity* name = run.find("Name");
    ASSERT_TRUE(name && GameManager::i);
    name->parent()->setActive(true);
    const Entity* resultText = GameManager::i->resultText.entity();
    int checked = 0;
    auto checkOnly = [&](const Entity* which, const std::string& what) {
        SCOPED_TRACE(what);
        for (float width : kViewWidths)
            for (const LaidOutText& t : engine::layOutTexts(run.runtime(), width))
                if (t.entity == which->id()) {
                    expectAllFit(run.world(), {t}, width);
                    ++checked;
                }
    };
    for (const std::string& colour : colours) {
        name->get<engine::TextLabel>()->text = strings.text(colour);
        checkOnly(name, colour);
        for (const std::string& result : results) {
            GameManager::i->showResult(strings.text(result, {{"colour", strings.text(colour)}}), false);
            run.seconds(0.4);  // it pops in to its full size
            checkOnly(resultText, result + " with " + colour);
        }
    }
    EXPECT_EQ(checked, 2 * int(colours.size() * (1 + results.size()))) << "each text laid out at both view widths";
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LabelFitIn, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                             std::string name = test.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

namespace {

struct Rect2 {
    glm::vec2 min{1e30f}, max{-1e30f};
    void add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool empty() const { return min.x > max.x; }
    // How far into each other they reach, in the direction where that is least; <= 0 when apart.
    float overlap(const Rect2& o) const {
        return std::min(std::min(max.x, o.max.x) - std::max(min.x, o.min.x),
                        std::min(max.y, o.max.y) - std::max(min.y, o.min.y));
    }
};

// Where an entity's meshes (and its children's) can be on the reference screen: the corners of
// each mesh's unit box, placed by its entity and seen through the main camera.
Rect2 projectedBounds(engine::World& world, const Entity& root) {
    const engine::CameraView camera = engine::CameraView::of(world);
    Rect2 out;
    forEachMeshCorner(root, [&](const glm::vec3& corner) {
        if (auto at = camera.worldToScreen(corner)) out.add(*at);
    });
    return out;
}

struct Pose {
    const char* what;
    std::function<bool(GameRun&)> reached;
};

struct QuestionOverObject {
    int scene;
    std::vector<std::string> parts;  // the object's parts the question must stay clear of
    std::vector<Pose> poses;         // in the order the level reaches them
};

float localY(GameRun& run, const char* path) { return run.find(path)->localPosition.y; }
float localZ(GameRun& run, const char* path) { return run.find(path)->localPosition.z; }

}  // namespace

// The question of a level stays clear of the object moving behind it, at each key pose of that
// object: the hydraulic press's head at rest and raised for its strike, the soap cutter's
// handle and bar at rest and through its cut.
TEST(LabelFit, AQuestionStaysClearOfTheObjectBehindItAtItsKeyPoses) {
    const std::string head = "/PressRig/Press/Parts/";
    const QuestionOverObject rows[] = {
        {8,
         {head + "HeadLeft", head + "HeadRight", head + "PlateLeft", head + "PlateRight", head + "Bolt1", head + "Bolt2",
          head + "Bolt3", head + "Bolt4", head + "Collar"},
         {{"the press come down to rest", [](GameRun& r) { return r.time() > 7.0 && localY(r, "/PressRig/Press") == 0.0f; }},
          {"the press raised for its strike", [](GameRun& r) { return localY(r, "/PressRig/Press") >= 1.0f - 1e-4f; }}}},
        {12,
         {"/KnifeRig/Knife/Handle", "/KnifeRig/Knife/Bar"},
         {{"the cutter at rest", [](GameRun&) { return true; }},
          {"the cutter through the bar", [](GameRun& r) { return localZ(r, "/KnifeRig/Knife") <= -2.4f + 1e-4f; }},
          {"the cutter at the end of its travel", [](GameRun& r) { return localZ(r, "/KnifeRig/Knife") <= -2.6f + 1e-4f; }}}},
    };
    for (const QuestionOverObject& row : rows) {
        SCOPED_TRACE("scene " + std::to_string(row.scene));
        const std::string data = tempDir("labels");
        seedSettings(data, {{"Scene", row.scene}, {"val", 1}});
        GameRun run({.dataDir = data, .autoplay = true});
        ASSERT_TRUE(run.untilScene(std::to_string(row.scene), 20.0));
        run.frame();
        for (const Pose& pose : row.poses) {
            SCOPED_TRACE(pose.what);
            ASSERT_TRUE(pose.reached(run) || run.until([&] { return pose.reached(run); }, 15.0)) << "never reached";
            const Entity* question = run.find("/Canvas/Question");
            ASSERT_NE(question, nullptr);
            Rect2 ink;
            for (const LaidOutText& t : engine::layOutTexts(run.runtime(), engine::kReferenceWidth))
                if (t.entity == question->id()) {
                    ink.add(t.inkMin);
                    ink.add(t.inkMin + t.inkSize);
                }
            ASSERT_FALSE(ink.empty());
            for (const std::string& part : row.parts) {
                const Entity* e = run.find(part);
                ASSERT_NE(e, nullptr) << part;
                const Rect2 seen = projectedBounds(run.world(), *e);
                EXPECT_LE(seen.overlap(ink), 0.0f)
                    << part << " (y " << seen.min.y << ".." << seen.max.y << ", ink " << ink.min.y << ".." << ink.max.y
                    << ") reaches " << seen.overlap(ink) << " reference units into the question's ink";
            }
        }
    }
}

// A word set between two buttons (the balloon level's "OR") or beside one keeps clear of it in
// every language: each label's ink, with the outline drawn around it, stays off every button
// that is not the label's own, rim included, on each level as the player first sees it. (A
// pad with no face, the clay's hold area, is not a button the eye sees.)
TEST_P(LabelFitIn, ALabelStaysClearOfTheButtonsBesideIt) {
    constexpr float kButtonRim = 8.0f;  // reference units an outlined button's rim reaches out
    for (int scene = 1; scene <= 15; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        GameRun run = startAt(scene, tempDir("labels"), "watch", GetParam());
        ASSERT_TRUE(run.untilScene(std::to_string(scene), 20.0));
        run.seconds(1.5);
        engine::World& world = run.world();
        const engine::UiLayout& layout = run.runtime().uiLayout();
        for (const LaidOutText& t : engine::layOutTexts(run.runtime(), engine::kReferenceWidth)) {
            const Entity* label = world.get(t.entity);
            if (!label || t.inkSize.x <= 0.0f) continue;
            const float outline = 0.08f * t.drawnSize;
            Rect2 ink;
            ink.add(t.inkMin - glm::vec2(outline));
            ink.add(t.inkMin + t.inkSize + glm::vec2(outline));
            for (const engine::UiNode& node : layout.nodes) {
                const Entity* button = world.get(node.entity);
                if (!button || !button->get<engine::UIButton>() || !button->activeInHierarchy()) continue;
                const engine::UIImage* image = button->get<engine::UIImage>();
                if (!image || image->color.a <= 0.0f) continue;  // an unseen pad, the clay's hold area
                bool own = false;
                for (const Entity* up = label; up && !own; up = up->parent()) own = up == button;
                if (own) continue;
                Rect2 face;
                face.add(node.rect.min - glm::vec2(kButtonRim));
                face.add(node.rect.min + node.rect.size + glm::vec2(kButtonRim));
                EXPECT_LE(face.overlap(ink), 0.0f) << label->path() << " \"" << t.text << "\" reaches " << face.overlap(ink)
                                                   << " reference units into " << button->path();
            }
        }
    }
}
