// The ad layer through the real loop: pacing thresholds, the banner and the panels that hide
// it, the rewarded unlock across runs, the house-ad rotation and the links it opens.
#include <gtest/gtest.h>

#include "ads/AdsHandler.h"
#include "platform/admediation/AdMediation.h"
#include "tests/game/FlowContent.h"

using namespace morsela;
using namespace morsela::testing;
using engine::Entity;

namespace {}  // namespace

TEST(Ads, PacingThresholdsAreExclusiveAndTheShuffleAlternatesNetworks) {
    const std::string data = tempDir("ads");
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    run.seconds(1.0);
    EXPECT_NEAR(AdsHandler::timeStore, 1.0f, 0.02f) << "the clock counts frame time";
    AdsHandler& ads = AdsHandler::Instance();
    struct Step {
        void (AdsHandler::*op)();
        float clock;
        bool shows;
    };
    const Step steps[] = {
        {&AdsHandler::ShowShuffleVideoNetworkAdmob, 10.0f, false},   // exactly 10: nothing
        {&AdsHandler::ShowShuffleVideoNetworkAdmob, 10.001f, true},  // AdMob (count 1)
        {&AdsHandler::ShowShuffleVideoNetworkAdmob, 5.0f, false},
        {&AdsHandler::ShowShuffleVideoNetworkAdmob, 10.5f, true},  // VideoNetwork (count 2)
    };
    for (const Step& s : steps) {
        AdsHandler::timeStore = s.clock;
        (ads.*s.op)();
        EXPECT_EQ(AdsHandler::timeStore, s.shows ? 0.0f : s.clock);
        run.seconds(3.5);  // the interstitial plays out
    }
    AdsHandler::timeStore = 60.0f;
    ads.ShowIntestitialAterTime(0.0f);
    EXPECT_EQ(AdsHandler::timeStore, 60.0f) << "exactly 60 s shows nothing";
    AdsHandler::timeStore = 60.01f;
    ads.ShowIntestitialAterTime(0.0f);
    EXPECT_EQ(AdsHandler::timeStore, 0.0f);
    run.seconds(3.5);
    AdsHandler::timeStore = 42.0f;
    ads.ShowIntestitialADmob();
    EXPECT_EQ(AdsHandler::timeStore, 42.0f) << "named networks leave the clock alone";
    EXPECT_EQ(std::get<int>(storedValue(data, "AdsCount")), 2);

    Trace trace = run.finish();
    std::vector<std::string> networks;
    for (auto& e : eventsOf(trace, "ad", "op", "interstitial")) networks.push_back(e["network"]);
    EXPECT_EQ(networks, (std::vector<std::string>{"AdMob", "VideoNetwork", "any", "AdMob"}));
    EXPECT_EQ(eventsOf(trace, "log", "text", "Admob ad").size(), 1u);
    EXPECT_EQ(eventsOf(trace, "log", "text", "VideoNetwork ad").size(), 1u);
}

TEST(Ads, TheBannerIsAskedForOnceAndPanelsThatHideItGiveItBack) {
    const std::string data = tempDir("ads");
    GameRun run({.content = makeFlowContent(), .dataDir = data});
    ASSERT_TRUE(run.ok());
    run.seconds(0.5);
    AdsHandler& ads = AdsHandler::Instance();
    EXPECT_TRUE(run.world().services.ads->isBannerShowing());
    ads.ShowBanner();  // already on screen: not asked again
    Entity* panel = run.find("/Canvas/AdsPanel");
    ASSERT_NE(panel, nullptr);
    panel->setActive(true);  // a panel with RemoevBannerOnAwake takes it away...
    run.frame();
    EXPECT_FALSE(run.world().services.ads->isBannerShowing());
    panel->setActive(false);  // ...and gives it back
    run.frame();
    EXPECT_TRUE(run.world().services.ads->isBannerShowing());
    // With banners off the panel only ever hides.
    ads.isBannerShow = false;
    panel->setActive(true);
    panel->setActive(false);
    run.frame();
    EXPECT_FALSE(run.world().services.ads->isBannerShowing());
    Trace trace = run.finish();
    // At the start: banner, the ads panel's hide as the scene arrives, banner as the sequence
    // hides the panel. Then the toggles: hide, banner, hide.
    EXPECT_EQ(eventsOf(trace, "ad", "op", "banner").size(), 3u);
    EXPECT_EQ(eventsOf(trace, "ad", "op", "hide_banner").size(), 3u);
}

TEST(Ads, ARewardedUnlockIsRememberedAcrossRunsAndASkippedVideoChangesNothing) {
    const char* script = "wait-scene 9\nclick GoldenKnifeButton\nwait 6\nclick NextButton\n";
    const std::string data = tempDir("ads");
    seedSettings(data, {{"Scene", 7}});
    {
        GameRun skipped({.content = makeFlowContent({.delay = 0.3f}), .dataDir = data, .script = script, .ads = "skip"});
        ASSERT_TRUE(skipped.ok());
        ASSERT_TRUE(skipped.untilScene("10", 40.0));
        Trace trace = skipped.finish();
        auto results = eventsOf(trace, "ad_result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["watched"], false);
        EXPECT_TRUE(eventsOf(trace, "set", "key", "GoldenKnife").empty());
        EXPECT_EQ(eventsOf(trace, "log", "text", "show RewardedVideo").size(), 1u);
    }
    seedSettings(data, {{"Scene", 7}});
    {
        GameRun watched({.content = makeFlowContent({.delay = 0.3f}), .dataDir = data, .script = script});
        ASSERT_TRUE(watched.ok());
        ASSERT_TRUE(watched.untilScene("9", 20.0));
        ASSERT_TRUE(watched.untilScene("0", 5.0));
        watched.frame();
        Entity* badge = watched.find("/Canvas/AdsPanel/KnifeUnlocked");
        ASSERT_TRUE(badge);
        EXPECT_FALSE(badge->activeSelf()) << "nothing is unlocked before the video";
        const float buttonAt = watched.find("GoldenKnifeButton")->get<engine::UIRect>()->anchoredPosition.y;
        ASSERT_TRUE(watched.until([&] { return !watched.find("GoldenKnifeButton")->activeSelf(); }, 8.0));
        EXPECT_EQ(std::get<std::string>(storedValue(data, "GoldenKnife", true)), "Watched");
        // What was won shows in the button's place, saying what it is.
        watched.frame();
        EXPECT_TRUE(badge->activeSelf());
        EXPECT_EQ(badge->get<engine::UIRect>()->anchoredPosition.y, buttonAt);
        EXPECT_EQ(watched.find("/Canvas/AdsPanel/KnifeUnlocked/Label")->get<engine::TextLabel>()->text,
                  "Golden knife unlocked!");
        ASSERT_TRUE(watched.untilScene("10", 20.0));
        Trace trace = watched.finish();
        ASSERT_EQ(eventsOf(trace, "ad_result").size(), 1u);
        EXPECT_EQ(eventsOf(trace, "ad_result")[0]["watched"], true);
    }
    // From the next start on the button is gone before it can be pressed, and the loading
    // screen's knife is golden.
    seedSettings(data, {{"Scene", 7}});
    GameRun later({.content = makeFlowContent({.delay = 0.3f}),
                   .dataDir = data,
                   .script = "wait-scene 9\nwait-scene 0\nwait 1\nclick NextButton\n"});
    ASSERT_TRUE(later.ok());
    ASSERT_TRUE(later.untilScene("9", 20.0));
    ASSERT_TRUE(later.untilScene("0", 5.0));
    later.frame();
    EXPECT_FALSE(later.find("GoldenKnifeButton")->activeSelf());
    EXPECT_FALSE(later.find("/Canvas/AdsPanel/KnifeUnlocked")->activeSelf());
    // The panel closes up: NEXT takes the top of the column the button had.
    const engine::UIRect* next = later.find("/Canvas/AdsPanel/NextButton")->get<engine::UIRect>();
    const engine::UIRect* privacy = later.find("/Canvas/AdsPanel/Privacy")->get<engine::UIRect>();
    EXPECT_FLOAT_EQ(next->anchoredPosition.y + 0.5f * next->sizeDelta.y, 660.0f);
    EXPECT_LT(privacy->anchoredPosition.y + 0.5f * privacy->sizeDelta.y, next->anchoredPosition.y - 0.5f * next->sizeDelta.y);
    ASSERT_TRUE(later.until([&] { return later.find("/Canvas/LoadingScreen")->activeSelf(); }, 3.0));
    EXPECT_EQ(glm::vec3(later.find("/Canvas/LoadingScreen/Graphic/Knife")->get<engine::UIImage>()->color),
              glm::vec3(1.0f, 200.0f / 255.0f, 61.0f / 255.0f));
}

// The panel's heading greets by the last verdict before it (the third hand-off comes after
// scene 9, which wins or loses), and once the golden knife is won on the panel, by the win.
TEST(Ads, ThePanelSaysGreatJobAfterAWinSomethingKindAfterALossAndWhatWasWonAfterAnUnlock) {
    struct Case {
        bool lose;
        bool unlock;  // the knife's video watched on the panel
        const char* heading;
    };
    for (const Case& c : {Case{false, false, "Great job!"}, Case{true, false, "Nice try!"}, Case{true, true, "It's yours!"},
                          Case{false, true, "It's yours!"}}) {
        SCOPED_TRACE(std::string(c.lose ? "after a loss" : "after a win") + (c.unlock ? " and an unlock" : ""));
        const std::string data = tempDir("ads");
        seedSettings(data, {{"Scene", 7}});
        GameRun run({.content = makeFlowContent({.delay = 0.3f, .losingScene = c.lose ? 9 : 0}),
                     .dataDir = data,
                     .script = c.unlock ? "wait-scene 9\nwait-scene 0\nwait 0.5\nclick GoldenKnifeButton\n" : ""});
        ASSERT_TRUE(run.untilScene("9", 20.0));
        ASSERT_TRUE(run.untilScene("0", 5.0));
        run.frame();
        Entity* heading = run.find("/Canvas/AdsPanel/Heading");
        ASSERT_TRUE(heading && heading->activeInHierarchy());
        EXPECT_EQ(heading->get<engine::TextLabel>()->text, c.lose ? "Nice try!" : "Great job!");
        if (!c.unlock) continue;
        ASSERT_TRUE(run.until([&] { return !run.find("GoldenKnifeButton")->activeSelf(); }, 8.0));
        run.frame();
        EXPECT_TRUE(heading->activeInHierarchy());
        EXPECT_EQ(heading->get<engine::TextLabel>()->text, c.heading);
        EXPECT_EQ(heading->get<engine::TextLabel>()->textId, "panel.greeting_unlocked") << "it follows a language switch";
    }
}

TEST(Ads, TheHouseAdRotatesOneTwoZeroOneAndOpensTheLinkOfThePictureShown) {
    const std::string data = tempDir("ads");
    std::string script = "click HouseAd\nclick NextButton\n";  // first hand-off visit: tap the picture
    script += "click Privacy\nclick NextButton\nclick NextButton\nclick NextButton\n";
    GameRun run({.content = makeFlowContent({.delay = 0.2f}), .dataDir = data, .script = script});
    ASSERT_TRUE(run.ok());
    std::vector<std::string> pictures;
    int visits = 0;
    std::string last = run.scene();
    ASSERT_TRUE(run.until(
        [&] {
            if (run.scene() != last) {
                last = run.scene();
                if (last == "0")
                    ++visits, run.frame(), pictures.push_back(run.find("HouseAd")->get<engine::UIImage>()->sprite);
            }
            return visits == 4;
        },
        60.0));
    Trace trace = run.finish();
    std::vector<int> stored;
    for (auto& e : eventsOf(trace, "set", "key", "AdsNumber")) stored.push_back(e["value"]);
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(pictures, (std::vector<std::string>{"ad_gift_rush", "ad_coin_tower", "ad_cake_party", "ad_gift_rush"}));
    std::vector<std::string> urls;
    for (auto& e : eventsOf(trace, "url")) urls.push_back(e["url"]);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://morsela.games/store/gift-rush",
                                              "https://morsela.games/privacy-policy-2/"}));
}

// Five quick taps on the house ad open its page once; the privacy link right after is another
// link and opens; the house ad opens again once a second has passed since its last tap.
TEST(Ads, FiveQuickTapsOnTheHouseAdOpenOnePage) {
    std::string script = "wait-scene 1\nwait-scene 0\nwait 0.5\n";
    for (int tap = 0; tap < 5; ++tap) script += "click HouseAd\nwait 0.1\n";
    script += "click Privacy\nwait 1.1\nclick HouseAd\nwait 0.2\nclick NextButton\n";
    GameRun run({.content = makeFlowContent({.delay = 0.2f}), .dataDir = tempDir("ads"), .script = script});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("1", 10.0));
    ASSERT_TRUE(run.untilScene("0", 10.0));
    ASSERT_TRUE(run.until([&] { return run.scene() != "0"; }, 15.0)) << "the next button never took the player on";
    Trace trace = run.finish();
    std::vector<std::string> urls;
    for (auto& e : eventsOf(trace, "url")) urls.push_back(e["url"]);
    EXPECT_EQ(urls,
              (std::vector<std::string>{"https://morsela.games/store/gift-rush", "https://morsela.games/privacy-policy-2/",
                                        "https://morsela.games/store/gift-rush"}));
}

TEST(Ads, AStoredHouseAdIndexPastTheEndStartsTheListAgain) {
    const std::string data = tempDir("ads");
    seedSettings(data, {{"Scene", 7}, {"AdsNumber", 7}});
    GameRun run({.content = makeFlowContent({.delay = 0.2f}), .dataDir = data});
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run.untilScene("9", 20.0));
    ASSERT_TRUE(run.untilScene("0", 5.0));
    run.frame();
    EXPECT_EQ(run.find("HouseAd")->get<engine::UIImage>()->sprite, "ad_cake_party");
    EXPECT_EQ(std::get<int>(storedValue(data, "AdsNumber")), 0);
}
