/*
 * Steps AdMediation through fixed 1/60 s updates and checks what the caller, the observer and the
 * consent file receive. A show call never answers its caller directly: the answer comes out of a
 * later update(), so the tests show an ad, confirm that the callback is still silent, then step
 * frames and count them. Callbacks write into a std::optional, whose empty state means that no
 * answer has come yet. Until initialise() has run, requests are answered but not filled. The
 * consent tests work on a scratch folder and build a second AdMediation over it to see what was
 * really saved.
 */
#include "platform/admediation/AdMediation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using engine::AdEvent;
using engine::AdKind;
using engine::AdMediation;
using engine::AdMode;

namespace {

const double frame = 1.0 / 60.0;

engine::AdMediationConfig configFor(AdMode mode) {
    engine::AdMediationConfig config;
    config.mode = mode;
    return config;
}

// Updates frame by frame until the outcome arrives; returns the number of updates it took, or
// -1 if none came within maxFrames.
int framesUntil(AdMediation& ads, const std::optional<bool>& outcome, int maxFrames) {
    // The outcome is looked at after each update, so the count includes the update that delivered
    // it: an answer given by the very first update returns 1, not 0. The reference must be to the
    // same optional that the callback writes.
    for (int frames = 1; frames <= maxFrames; ++frames) {
        ads.update(frame);
        if (outcome) return frames;
    }
    return -1;
}

// One row per mode, shared by the rewarded and the interstitial test. For an interstitial, frames
// counts the updates until the closed callback, and watched plays no part because that callback
// takes no argument.
struct PolicyCase {
    AdMode mode;
    bool available;
    bool watched;
    int frames;  // updates until the rewarded outcome arrives
};

// The frame counts are exact, so they pin down timing as well as result: 5 s at 60 updates a
// second is 300, while a mode with no viewing time answers on the first update. Without a fill the
// caller still gets false rather than silence.
TEST(AdPolicy, RewardedVideoOutcomeAndTiming) {
    const PolicyCase cases[] = {
        {AdMode::watch, true, true, 300},  // 5 s of 1/60 s frames
        {AdMode::skip, true, false, 1},
        {AdMode::nofill, false, false, 1},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        AdMediation ads(configFor(c.mode));
        ads.initialise();
        EXPECT_EQ(ads.isRewardedVideoAvailable(), c.available);
        std::optional<bool> outcome;
        int calls = 0;
        ads.showRewardedVideo([&](bool watched) {
            outcome = watched;
            ++calls;
        });
        EXPECT_FALSE(outcome) << "the callback ran inside the show call";
        // The overlay is up as soon as the show call returns, even in skip mode, where the next
        // update already takes it down.
        EXPECT_EQ(ads.isShowingFullscreenAd(), c.available);
        EXPECT_EQ(framesUntil(ads, outcome, 1000), c.frames);
        EXPECT_EQ(outcome, c.watched);
        EXPECT_FALSE(ads.isShowingFullscreenAd());
        // Ten further updates would expose an outcome that stays queued and is delivered twice.
        for (int i = 0; i < 10; ++i) ads.update(frame);
        EXPECT_EQ(calls, 1);
    }
}

TEST(AdPolicy, InterstitialAvailabilityAndClosing) {
    const PolicyCase cases[] = {
        {AdMode::watch, true, false, 180},  // 3 s
        {AdMode::skip, true, false, 1},
        {AdMode::nofill, false, false, 1},  // nothing shows, but the caller still hears back
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        AdMediation ads(configFor(c.mode));
        ads.initialise();
        for (const char* network : {"", "AdMob", "Chartboost", "VideoNetwork"})
            EXPECT_EQ(ads.isInterstitialAvailable(network), c.available) << network;
        std::optional<bool> closed;
        // The callback carries no result, so it sets the optional to true just to mark that it
        // ran. That lets framesUntil serve both kinds of ad.
        ads.showInterstitial("Chartboost", [&] { closed = true; });
        EXPECT_FALSE(closed);
        if (c.available) {
            // Without a fill there is no overlay to look into, so its contents are checked only in
            // the modes that show one. The ASSERT stops the test before an empty overlay is
            // dereferenced.
            ASSERT_TRUE(ads.overlay());
            EXPECT_EQ(ads.overlay()->network, "Chartboost");
            EXPECT_EQ(ads.overlay()->kind, AdKind::interstitial);
        }
        EXPECT_EQ(framesUntil(ads, closed, 1000), c.frames);
        EXPECT_FALSE(ads.isShowingFullscreenAd());
    }
}

// Two reasons for a refusal, tried in watch mode, where a filled request would take 300 updates
// and give true. A refusal therefore stands out twice: it gives false, and it does so after 1
// update.
TEST(AdPolicy, NothingFillsBeforeInitialiseOrForAnUnknownNetwork) {
    AdMediation ads(configFor(AdMode::watch));
    EXPECT_FALSE(ads.isInterstitialAvailable());
    ads.showBanner(engine::BannerPosition::bottom);
    EXPECT_FALSE(ads.isBannerShowing());
    std::optional<bool> outcome;
    ads.showRewardedVideo([&](bool watched) { outcome = watched; });
    EXPECT_EQ(framesUntil(ads, outcome, 10), 1);
    EXPECT_EQ(outcome, false);

    ads.initialise();
    EXPECT_TRUE(ads.isInterstitialAvailable());
    EXPECT_FALSE(ads.isInterstitialAvailable("NoSuchNetwork"));
    // Merely asking about an unknown network leaves lastError() empty. The show call below is what
    // records the message.
    EXPECT_EQ(ads.lastError(), "");
    // The optional still holds the false from the first half. Without the reset, framesUntil would
    // return 1 whether or not the second callback ran.
    outcome.reset();
    ads.showRewardedVideo([&](bool watched) { outcome = watched; }, "NoSuchNetwork");
    EXPECT_NE(ads.lastError().find("NoSuchNetwork"), std::string::npos) << ads.lastError();
    EXPECT_FALSE(ads.isShowingFullscreenAd());
    EXPECT_EQ(framesUntil(ads, outcome, 10), 1);
    EXPECT_EQ(outcome, false);
}

TEST(AdDelivery, ASecondFullscreenAdIsRefusedWithoutDisturbingTheFirst) {
    AdMediation ads(configFor(AdMode::watch));
    ads.initialise();
    std::optional<bool> first, second;
    ads.showRewardedVideo([&](bool watched) { first = watched; }, "VideoNetwork");
    // This request names another network, which shows that the limit of one fullscreen ad applies
    // across networks. Its callback gets false at the next update, while the first ad keeps its
    // overlay and its countdown.
    ads.showRewardedVideo([&](bool watched) { second = watched; }, "AdMob");
    ads.update(frame);
    EXPECT_EQ(second, false);
    EXPECT_FALSE(first);
    ASSERT_TRUE(ads.overlay());
    EXPECT_EQ(ads.overlay()->network, "VideoNetwork");
    // One update was already spent on hearing the refusal, so 300 - 1 = 299 remain. A larger
    // number would mean that the second request had restarted the first ad's clock.
    EXPECT_EQ(framesUntil(ads, first, 1000), 299);
    EXPECT_EQ(first, true);
}

TEST(AdDelivery, ACallbackThatAsksForAnotherAdHearsBackAtTheNextUpdate) {
    AdMediation ads(configFor(AdMode::nofill));
    ads.initialise();
    std::vector<int> heard;
    // The inner request is made while update() is delivering answers. It must wait for the
    // following update: were it answered in the same pass, a callback that keeps asking could hold
    // update() in a loop. The nofill mode keeps each answer one update away, so the two lists
    // below show the order exactly.
    ads.showRewardedVideo([&](bool) {
        heard.push_back(1);
        ads.showRewardedVideo([&](bool) { heard.push_back(2); });
    });
    ads.update(frame);
    EXPECT_EQ(heard, std::vector<int>{1});
    ads.update(frame);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(AdBanner, ShowsWhereAskedAndHides) {
    AdMediation ads(configFor(AdMode::watch));
    ads.initialise();
    ads.showBanner(engine::BannerPosition::top);
    ASSERT_TRUE(ads.banner());
    EXPECT_TRUE(ads.isBannerShowing());
    EXPECT_EQ(ads.banner()->network, "AdMob");
    // The y axis points up and the screen is 1920 units high, so a top banner's upper edge lies at
    // 1920 and a bottom banner starts at 0.
    EXPECT_EQ(ads.banner()->area.y + ads.banner()->area.height, 1920.0f);
    // pointerPressed() returns true when an ad takes the press. At y = 1900 the banner is hit; at
    // y = 100 the press is left for the game.
    EXPECT_TRUE(ads.pointerPressed(540, 1900));
    EXPECT_FALSE(ads.pointerPressed(540, 100));

    // Showing a banner while one is up moves it; no hideBanner() is needed in between.
    ads.showBanner(engine::BannerPosition::bottom);
    EXPECT_EQ(ads.banner()->position, engine::BannerPosition::bottom);
    EXPECT_EQ(ads.banner()->area.y, 0.0f);
    EXPECT_TRUE(ads.pointerPressed(540, 20));

    ads.hideBanner();
    EXPECT_FALSE(ads.isBannerShowing());
    EXPECT_FALSE(ads.pointerPressed(540, 20));

    ads.showBanner(engine::BannerPosition::bottom, "Chartboost");  // serves no banners
    EXPECT_FALSE(ads.isBannerShowing());

    AdMediation empty(configFor(AdMode::nofill));
    empty.initialise();
    empty.showBanner(engine::BannerPosition::bottom);
    EXPECT_FALSE(empty.isBannerShowing());
}

// Holds an initialised AdMediation in interactive mode, where time alone never ends an ad: a test
// has to press the close button or call closePressed(). The rewarded callback writes into the
// fixture's outcome, which a test must reset before it shows a second ad.
class InteractiveTest : public ::testing::Test {
protected:
    InteractiveTest() : ads(configFor(AdMode::interactive)) { ads.initialise(); }

    void showRewarded() {
        ads.showRewardedVideo([this](bool watched) { outcome = watched; }, "AdMob");
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i) ads.update(frame);
    }
    void pressCloseButton() {
        // Needs an overlay on screen, since the optional is dereferenced unchecked. The rectangle
        // is copied out before the press, which takes the overlay away.
        engine::AdRect button = ads.overlay()->closeButton;
        EXPECT_TRUE(ads.pointerPressed(button.x + button.width / 2, button.y + button.height / 2));
    }

    AdMediation ads;
    std::optional<bool> outcome;
};

TEST_F(InteractiveTest, OverlayCountsDownAndStaysUntilClosed) {
    showRewarded();
    ASSERT_TRUE(ads.overlay());
    EXPECT_EQ(ads.overlay()->kind, AdKind::rewarded);
    EXPECT_EQ(ads.overlay()->network, "AdMob");
    EXPECT_DOUBLE_EQ(ads.overlay()->secondsLeft, 5.0);
    engine::AdRect button = ads.overlay()->closeButton;
    EXPECT_TRUE(button.x >= 0 && button.y >= 0 && button.x + button.width <= 1080 && button.y + button.height <= 1920);
    EXPECT_GT(button.y, 960.0f) << "the close button belongs in the top half";

    play(120);
    // 120 updates are 2 s, so 5 - 2 = 3 s are left. The tolerance allows for the rounding of 120
    // subtractions of 1/60.
    EXPECT_NEAR(ads.overlay()->secondsLeft, 3.0, 1e-9);
    // Ten more seconds run well past the end; the countdown must stop at exactly 0 instead of
    // going negative.
    play(600);
    ASSERT_TRUE(ads.overlay()) << "only the player closes an interactive ad";
    EXPECT_EQ(ads.overlay()->secondsLeft, 0.0);
    EXPECT_FALSE(outcome);
}

TEST_F(InteractiveTest, ClosingEarlyGivesFalseAndAfterTheCountdownTrue) {
    // The pair 299 and 300 sits on either side of the 5 s limit. After 300 updates the summed 1/60
    // steps must count as finished, even if rounding leaves a tiny remainder.
    const std::pair<int, bool> cases[] = {{0, false}, {150, false}, {299, false}, {300, true}, {900, true}};
    for (const auto& [frames, watched] : cases) {
        SCOPED_TRACE(frames);
        outcome.reset();
        showRewarded();
        play(frames);
        pressCloseButton();
        EXPECT_FALSE(ads.isShowingFullscreenAd());
        EXPECT_FALSE(outcome) << "the outcome arrived inside the press";
        ads.update(frame);
        EXPECT_EQ(outcome, watched);
    }
}

TEST_F(InteractiveTest, PressesAwayFromTheCloseButtonAreSwallowed) {
    showRewarded();
    play(400);
    // Both points miss the close button, yet the press counts as taken, so it cannot reach the
    // game beneath the ad. Once the ad is closed, the same point at the end of the test is let
    // through.
    EXPECT_TRUE(ads.pointerPressed(540, 960));
    EXPECT_TRUE(ads.pointerPressed(10, 10));
    EXPECT_TRUE(ads.isShowingFullscreenAd());
    // Closes the ad without a pointer position. The 400 frames played are more than the
    // countdown's 300, so the outcome is true.
    ads.closePressed();
    ads.update(frame);
    EXPECT_EQ(outcome, true);
    EXPECT_FALSE(ads.pointerPressed(540, 960));
}

TEST_F(InteractiveTest, InterstitialCanBeClosedAtOnce) {
    bool closed = false;
    // With no network named, the overlay reports the one that was picked, here AdMob. The observer
    // tests below see the request as it was asked, as "any".
    ads.showInterstitial(AdMediation::anyNetwork, [&] { closed = true; });
    ASSERT_TRUE(ads.overlay());
    EXPECT_EQ(ads.overlay()->network, "AdMob");
    ads.closePressed();
    EXPECT_FALSE(closed);
    ads.update(frame);
    EXPECT_TRUE(closed);
}

// Flattens an event into one string, so that a whole history can be compared as a list. A result
// event is told by its watched flag alone; other events give their operation and network.
std::string describe(const AdEvent& event) {
    if (event.type == AdEvent::Type::rewardedResult) return event.watched ? "result watched" : "result skipped";
    return event.op + " " + event.network;
}

// The expected list fixes three orders: a request is heard during the call, its result only during
// update(), and the observer hears that result just before the caller's callback. Requests that
// cannot fill are reported too, such as the banner from Chartboost. Closing the interstitial adds
// no entry.
TEST(AdObserver, HearsEveryRequestAsAskedAndEveryRewardedOutcomeAsDelivered) {
    AdMediation ads(configFor(AdMode::skip));
    std::vector<std::string> heard;
    ads.setObserver([&](const AdEvent& event) { heard.push_back(describe(event)); });
    ads.showRewardedVideo([&](bool) { heard.push_back("callback"); });  // before initialise
    ads.initialise();
    ads.showBanner(engine::BannerPosition::bottom);
    ads.showBanner(engine::BannerPosition::top, "Chartboost");
    ads.hideBanner();
    ads.isInterstitialAvailable();  // a question, not a request
    ads.showInterstitial("AdMob");
    ads.update(frame);
    ads.showRewardedVideo([&](bool) { heard.push_back("callback"); }, "VideoNetwork");
    // This marker goes in between the request and the update, proving that nothing about the
    // result was reported early.
    heard.push_back("-- update");
    ads.update(frame);

    const std::vector<std::string> expected = {
        "rewarded any",       "banner any",     "banner Chartboost", "hide_banner any",
        "interstitial AdMob", "result skipped", "callback",          "rewarded VideoNetwork",
        "-- update",          "result skipped", "callback",
    };
    EXPECT_EQ(heard, expected);
}

TEST(AdObserver, WatchedOutcomeIsReportedTrue) {
    AdMediation ads(configFor(AdMode::watch));
    ads.initialise();
    std::vector<std::string> heard;
    ads.setObserver([&](const AdEvent& event) { heard.push_back(describe(event)); });
    std::optional<bool> outcome;
    ads.showRewardedVideo([&](bool watched) { outcome = watched; });
    framesUntil(ads, outcome, 1000);
    EXPECT_EQ(heard, (std::vector<std::string>{"rewarded any", "result watched"}));
}

class ConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so the pattern has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/morsela-ads-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    engine::AdMediationConfig config() const {
        engine::AdMediationConfig config;
        config.dataFolder = folder;
        return config;
    }
    std::string filePath() const { return folder + "/" + AdMediation::consentFileName; }
    std::string fileText() const {
        std::ifstream file(filePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string folder;
};

TEST_F(ConsentTest, SurvivesReopening) {
    {
        // The inner scope destroys this object before the file is read, so the text checked below
        // is what remains after it has gone.
        AdMediation ads(config());
        EXPECT_EQ(ads.consent(), engine::AdConsent::unknown);
        EXPECT_EQ(ads.lastError(), "");
        EXPECT_TRUE(ads.setConsent(engine::AdConsent::granted));
    }
    EXPECT_EQ(fileText(), "granted\n");
    // Each answer overwrites the one before it in the same file. Setting unknown last checks that
    // an earlier answer can be taken back and that this also survives reopening.
    for (engine::AdConsent answer : {engine::AdConsent::granted, engine::AdConsent::denied, engine::AdConsent::unknown}) {
        {
            AdMediation ads(config());
            EXPECT_TRUE(ads.setConsent(answer));
        }
        AdMediation reopened(config());
        EXPECT_EQ(reopened.consent(), answer) << engine::adConsentName(answer);
        EXPECT_EQ(reopened.lastError(), "");
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), AdMediation::consentFileName) << "a file was left aside";
}

TEST_F(ConsentTest, ForeignFileReadsAsUnknownWithAMessage) {
    // Near misses as well as rubbish: a valid word doubled, and a valid word followed by far more
    // than the single newline that a saved file ends with. The bytes starting with \0 need an
    // explicit length, or the string would end at once.
    const std::string texts[] = {"yes\n", "", "grantedgranted", std::string("\0\1\2", 3), "granted" + std::string(100, ' ')};
    for (const std::string& text : texts) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before AdMediation reads the file.
        std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << text;
        AdMediation ads(config());
        EXPECT_EQ(ads.consent(), engine::AdConsent::unknown) << text;
        EXPECT_NE(ads.lastError().find(filePath()), std::string::npos) << ads.lastError();
    }
    // An unreadable old answer must not stand in the way of a new one.
    AdMediation ads(config());
    EXPECT_TRUE(ads.setConsent(engine::AdConsent::denied));
    EXPECT_EQ(AdMediation(config()).consent(), engine::AdConsent::denied);
}

TEST_F(ConsentTest, UnsavableAnswerHoldsForThisRunAndSaysWhy) {
    // A folder at this path makes saving fail even for a user whom file permissions would not
    // stop.
    fs::create_directory(filePath());  // the file's place is taken by a folder
    AdMediation ads(config());
    EXPECT_FALSE(ads.setConsent(engine::AdConsent::granted));
    EXPECT_EQ(ads.consent(), engine::AdConsent::granted);
    EXPECT_NE(ads.lastError().find(filePath()), std::string::npos) << ads.lastError();
}

TEST_F(ConsentTest, AFifoInItsPlaceIsNeitherReadNorReplaced) {
    // The answer is also kept from being saved by something at the path with ".new" added, so both
    // names are tried. Each round removes its own FIFO, leaving the next with one obstacle only,
    // and the message must name that one.
    for (const std::string& name : {filePath(), filePath() + ".new"}) {
        ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
        alarm(60);  // a blocking open would hang the test for ever; this ends it as a failure
        AdMediation ads(config());
        const bool saved = ads.setConsent(engine::AdConsent::granted);
        alarm(0);
        EXPECT_FALSE(saved) << name;
        EXPECT_EQ(ads.consent(), engine::AdConsent::granted) << "the answer holds for this run";
        EXPECT_NE(ads.lastError().find(name), std::string::npos) << ads.lastError();
        EXPECT_NE(ads.lastError().find("not a regular file"), std::string::npos) << ads.lastError();
        EXPECT_TRUE(fs::is_fifo(name)) << "what is not ours stays where it is";
        fs::remove(name);
    }
}

TEST(Consent, WithoutADataFolderLivesInMemory) {
    AdMediation ads(configFor(AdMode::watch));
    EXPECT_TRUE(ads.setConsent(engine::AdConsent::denied));
    EXPECT_EQ(ads.consent(), engine::AdConsent::denied);
    // A second object without a folder starts at unknown, so the answer is not shared through
    // static state.
    EXPECT_EQ(AdMediation(configFor(AdMode::watch)).consent(), engine::AdConsent::unknown);
}

TEST(AdMode, ParsesCommandLineNames) {
    // Names match exactly: a capital letter or an added hyphen makes the parse fail. The mode is
    // compared only after a successful parse; what a failed one leaves in it is not checked.
    const std::pair<const char*, std::optional<AdMode>> cases[] = {
        {"watch", AdMode::watch}, {"skip", AdMode::skip}, {"nofill", AdMode::nofill}, {"interactive", AdMode::interactive},
        {"Watch", std::nullopt},  {"", std::nullopt},     {"no-fill", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        AdMode mode = AdMode::interactive;
        bool parsed = engine::parseAdMode(text, mode);
        EXPECT_EQ(parsed, expected.has_value()) << text;
        if (expected) { EXPECT_EQ(mode, *expected) << text; }
    }
}

}  // namespace
