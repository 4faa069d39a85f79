/*
 * Drives the tween engine by hand-fed time steps and checks the values it writes, how often it
 * writes, the completion callbacks and the state of the handles. Tweens reach the fields of a
 * Thing through channels; the Thing's key groups tweens for the calls that work on a whole target,
 * and its alive flag tells the engine when to drop them. The first tests cover timing, loops,
 * killing, pausing and handles. The later ones change the engine from inside its own callbacks,
 * setters and getters, where the order of tweens within an update and the time left over decide
 * the result.
 */
#include "TweenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace engine {
namespace {

using test::kQuarter;
using test::runSeconds;
using test::Thing;

TEST(TweenEngine, ReachesTheTargetExactlyAndCompletesOnce) {
    TweenEngine tweens;
    Thing thing;
    int completions = 0;
    TweenHandle handle = tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear).onComplete([&] { ++completions; });
    EXPECT_TRUE(tweens.isActive(handle));
    runSeconds(tweens, 0.5f);
    EXPECT_FLOAT_EQ(thing.value, 5.0f);
    test::run(tweens, 31);  // 0.5 s of 1/60 s frames and one more
    // Exact, not approximate: the last write has to be the target itself and not an interpolation
    // that comes close to it.
    EXPECT_EQ(thing.value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.isActive(handle));
    EXPECT_EQ(tweens.count(), 0);
    // The write count shows that a finished tween leaves the field alone; the value alone would
    // not reveal repeated writes of 10.
    int writes = thing.writes;
    test::run(tweens, 10);
    EXPECT_EQ(thing.writes, writes);
    EXPECT_EQ(completions, 1);
}

TEST(TweenEngine, DefaultEaseIsOutQuad) {
    TweenEngine tweens;
    Thing thing;
    tweens.to(test::valueOf(thing), 10.0f, 1.0f);
    runSeconds(tweens, 0.5f);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10; a linear default would give 5.
    EXPECT_FLOAT_EQ(thing.value, 7.5f);
}

TEST(TweenEngine, EveryValueKindMovesFromItsStart) {
    TweenEngine tweens;
    Thing thing;
    thing.anchor = {2.0f, -2.0f};
    thing.position = {1.0f, 2.0f, 3.0f};
    thing.color = {1.0f, 0.0f, 0.0f, 1.0f};
    // Three tweens share one target key but write different fields, so they must run side by side
    // without replacing each other.
    tweens.to(test::anchorOf(thing), glm::vec2(4.0f, 2.0f), 1.0f).ease(Ease::Linear);
    tweens.to(test::positionOf(thing), glm::vec3(3.0f, 2.0f, -1.0f), 1.0f).ease(Ease::Linear);
    tweens.to(test::colorOf(thing), glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), 1.0f).ease(Ease::Linear);
    runSeconds(tweens, 0.5f);
    // Halfway is the mean of start and target, for example (2 + 4) / 2 = 3 and (-2 + 2) / 2 = 0.
    // These numbers are exact in binary, which allows plain equality.
    EXPECT_EQ(thing.anchor, glm::vec2(3.0f, 0.0f));
    EXPECT_EQ(thing.position, glm::vec3(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(thing.color, glm::vec4(0.5f, 0.5f, 0.0f, 0.5f));
    runSeconds(tweens, 0.5f);
    EXPECT_EQ(thing.anchor, glm::vec2(4.0f, 2.0f));
    EXPECT_EQ(thing.position, glm::vec3(3.0f, 2.0f, -1.0f));
    EXPECT_EQ(thing.color, glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
}

// The start value is read when the delay is over, and time left over from the update that
// ends the delay already moves the tween.
TEST(TweenEngine, DelayWaitsThenReadsTheStart) {
    TweenEngine tweens;
    Thing thing;
    tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear).delay(1.0f);
    runSeconds(tweens, 0.75f);
    EXPECT_EQ(thing.writes, 0);
    // Changed during the delay on purpose: this has to become the start value.
    thing.value = 4.0f;
    tweens.update(0.75f);  // 0.5 s into the tween
    // 4 + (10 - 4) * 0.5 = 7. Had the start been read when the tween was created, it would be 5.
    EXPECT_FLOAT_EQ(thing.value, 7.0f);
}

TEST(TweenEngine, ZeroDurationJumpsToTheTargetInTheFirstUpdate) {
    TweenEngine tweens;
    Thing thing;
    int completions = 0;
    tweens.to(test::valueOf(thing), 3.0f, 0.0f).onComplete([&] { ++completions; });
    // Even an update of zero length must finish it. Progress worked out as elapsed over duration
    // would be 0 / 0 here, so this case needs its own path in the engine.
    tweens.update(0.0f);
    EXPECT_EQ(thing.value, 3.0f);
    EXPECT_EQ(completions, 1);
}

// A linear 0 -> 10 over one second per loop, looked at after `seconds`.
struct LoopCase {
    LoopType type;
    // -1 loops for ever.
    int loops;
    // Total time to run; the long-frame test passes it as a single update instead.
    float seconds;
    float expected;
    bool active;  // still running afterwards
};

TEST(TweenEngine, LoopsTakeTheRightValueAtChosenTimes) {
    // Restart at 1.25 s is 0.25 into its second loop, so 2.5. Yoyo at 1.25 s is on its way back,
    // 10 - 2.5 = 7.5, and so ends on 0 after an even number of loops and on 10 after an odd one.
    // Incremental at 2.25 s has two whole loops behind it, 20 + 2.5. At exactly 3 s Restart must
    // stay on 10 and not wrap to 0.
    const LoopCase cases[] = {
        {LoopType::Restart, 3, 0.5f, 5.0f, true},         {LoopType::Restart, 3, 1.25f, 2.5f, true},
        {LoopType::Restart, 3, 2.75f, 7.5f, true},        {LoopType::Restart, 3, 3.0f, 10.0f, false},
        {LoopType::Yoyo, 2, 0.75f, 7.5f, true},           {LoopType::Yoyo, 2, 1.25f, 7.5f, true},
        {LoopType::Yoyo, 2, 1.75f, 2.5f, true},           {LoopType::Yoyo, 2, 2.0f, 0.0f, false},
        {LoopType::Yoyo, 3, 3.0f, 10.0f, false},          {LoopType::Incremental, 3, 1.5f, 15.0f, true},
        {LoopType::Incremental, 3, 2.25f, 22.5f, true},   {LoopType::Incremental, 3, 3.0f, 30.0f, false},
        {LoopType::Restart, -1, 100.25f, 2.5f, true},     {LoopType::Yoyo, -1, 101.25f, 7.5f, true},
        {LoopType::Incremental, -1, 40.5f, 405.0f, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", loops " << c.loops << ", at " << c.seconds << " s");
        TweenEngine tweens;
        Thing thing;
        int completions = 0;
        TweenHandle handle =
            tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear).loops(c.loops, c.type).onComplete([&] {
                ++completions;
            });
        runSeconds(tweens, c.seconds);
        EXPECT_FLOAT_EQ(thing.value, c.expected);
        EXPECT_EQ(tweens.isActive(handle), c.active);
        // Completion belongs to the whole tween, not to each loop, and a tween that loops for ever
        // has none.
        EXPECT_EQ(completions, c.active ? 0 : 1);
    }
}

// One huge frame: finite tweens end on their last value with one callback; forever loops
// land where whole loops put them.
TEST(TweenEngine, LongFramesFinishCleanly) {
    // The fractions are chosen so that a float still holds them: near one million its steps are
    // 1/16, so .25 survives. Loop 1000000 is even and runs forward to 2.5, loop 1000001 is odd and
    // runs back to 7.5. An infinite frame has no usable remainder, so a finite tween has to end
    // without computing one.
    const LoopCase cases[] = {
        {LoopType::Restart, 1, 1000.0f, 10.0f, false},
        {LoopType::Yoyo, 4, 1e6f, 0.0f, false},
        {LoopType::Incremental, 5, 1e6f, 50.0f, false},
        {LoopType::Restart, 3, std::numeric_limits<float>::infinity(), 10.0f, false},
        {LoopType::Yoyo, -1, 1000000.25f, 2.5f, true},
        {LoopType::Yoyo, -1, 1000001.25f, 7.5f, true},
        {LoopType::Restart, -1, 1048576.5f, 5.0f, true},
        {LoopType::Incremental, -1, 1000.5f, 10005.0f, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", loops " << c.loops << ", frame " << c.seconds << " s");
        TweenEngine tweens;
        Thing thing;
        int completions = 0;
        tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear).loops(c.loops, c.type).delay(0.5f).onComplete([&] {
            ++completions;
        });
        // Spent in an update of its own, so that the long frame counts fully as tween time and the
        // expected values need no correction.
        tweens.update(0.5f);  // the delay
        tweens.update(c.seconds);
        EXPECT_FLOAT_EQ(thing.value, c.expected);
        EXPECT_EQ(tweens.count(), c.active ? 1 : 0);
        EXPECT_EQ(completions, c.active ? 0 : 1);
    }
}

TEST(TweenEngine, KillStopsSilentlyOrCompletes) {
    struct Case {
        bool complete;
        LoopType type;
        float expected;
        int completions;
    };
    // Killed at 0.25 s, a plain kill leaves 2.5. Completing jumps to the end of all loops, not of
    // the current one: Incremental gives 2 * 10 = 20.
    const Case cases[] = {
        {false, LoopType::Restart, 2.5f, 0},
        {true, LoopType::Restart, 10.0f, 1},
        {true, LoopType::Yoyo, 0.0f, 1},  // two loops: the last one runs back
        {true, LoopType::Incremental, 20.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "complete " << c.complete << ", type " << int(c.type));
        TweenEngine tweens;
        Thing thing;
        int completions = 0;
        TweenHandle handle = tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear).loops(2, c.type).onComplete([&] {
            ++completions;
        });
        runSeconds(tweens, 0.25f);
        tweens.kill(handle, c.complete);
        EXPECT_FALSE(tweens.isActive(handle));
        // Runs past the two seconds the tween would have lasted, so a late write or callback would
        // show.
        runSeconds(tweens, 2.0f);
        EXPECT_FLOAT_EQ(thing.value, c.expected);
        EXPECT_EQ(completions, c.completions);
    }
}

TEST(TweenEngine, KillTargetLeavesOtherTargetsAlone) {
    TweenEngine tweens;
    Thing a, b;
    // killTarget selects by key, so b needs its own or it would be killed along with a.
    b.key = 2;
    int completions = 0;
    tweens.to(test::valueOf(a), 10.0f, 1.0f).onComplete([&] { ++completions; });
    tweens.to(test::positionOf(a), glm::vec3(1.0f), 1.0f).onComplete([&] { ++completions; });
    tweens.to(test::valueOf(b), 10.0f, 1.0f).onComplete([&] { ++completions; });
    runSeconds(tweens, 0.25f);
    // Completes both of a's tweens, on different fields, in one call.
    tweens.killTarget(a.key, true);
    EXPECT_EQ(a.value, 10.0f);
    EXPECT_EQ(a.position, glm::vec3(1.0f));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweens.count(), 1);

    tweens.to(test::valueOf(a), -5.0f, 1.0f).onComplete([&] { ++completions; });
    tweens.killTarget(a.key);  // before its first update: never writes
    runSeconds(tweens, 1.0f);
    EXPECT_EQ(a.value, 10.0f);
    EXPECT_EQ(b.value, 10.0f);
    // Two from completing a and one from b reaching its end; the tween killed before its first
    // update adds nothing.
    EXPECT_EQ(completions, 3);
}

TEST(TweenEngine, PauseHoldsTheValueAndTheClock) {
    TweenEngine tweens;
    Thing a, b;
    b.key = 2;
    TweenHandle first = tweens.to(test::valueOf(a), 10.0f, 1.0f).ease(Ease::Linear);
    TweenHandle second = tweens.to(test::valueOf(b), 10.0f, 1.0f).ease(Ease::Linear);
    runSeconds(tweens, 0.25f);
    // One tween is paused through its target and the other through its handle, then each is
    // resumed the opposite way. Both routes must therefore act on the same paused state.
    tweens.pauseTarget(a.key);
    tweens.pause(second);
    EXPECT_TRUE(tweens.isPaused(first));
    EXPECT_TRUE(tweens.isPaused(second));
    // Longer than the whole tween, so a clock that kept counting while paused would finish it on
    // resuming.
    runSeconds(tweens, 5.0f);
    EXPECT_FLOAT_EQ(a.value, 2.5f);
    EXPECT_FLOAT_EQ(b.value, 2.5f);
    tweens.play(first);
    tweens.playTarget(b.key);
    EXPECT_FALSE(tweens.isPaused(first));
    runSeconds(tweens, 0.5f);
    // 0.25 s before the pause and 0.5 s after it give 0.75 s, so 7.5.
    EXPECT_FLOAT_EQ(a.value, 7.5f);
    EXPECT_FLOAT_EQ(b.value, 7.5f);
    EXPECT_TRUE(tweens.isActive(first));
}

// A dead target ends its tweens without a write or a callback: while running, while paused,
// during the delay and when killed with complete = true.
TEST(TweenEngine, DeadTargetEndsSilently) {
    enum class When { Running, Paused, Delayed, KilledComplete };
    for (When when : {When::Running, When::Paused, When::Delayed, When::KilledComplete}) {
        SCOPED_TRACE(int(when));
        TweenEngine tweens;
        Thing thing;
        int completions = 0;
        TweenHandle handle =
            tweens.to(test::valueOf(thing), 10.0f, 1.0f).delay(when == When::Delayed ? 1.0f : 0.0f).onComplete([&] {
                ++completions;
            });
        // In the delayed case this is still inside the one-second delay, so that target dies
        // before anything was written.
        runSeconds(tweens, 0.25f);
        if (when == When::Paused) tweens.pause(handle);
        int writes = thing.writes;
        float value = thing.value;
        thing.alive = false;
        // On a living target this would write 10 and call back; the dead one must get neither.
        if (when == When::KilledComplete) tweens.kill(handle, true);
        runSeconds(tweens, 2.0f);
        // Holds for the paused tween too, so the engine has to look at the target even when the
        // tween's clock stands still.
        EXPECT_FALSE(tweens.isActive(handle));
        EXPECT_EQ(thing.writes, writes);
        EXPECT_EQ(thing.value, value);
        EXPECT_EQ(completions, 0);
    }
}

// A channel that gives the value's address is written in place; every kind and shape must
// move exactly as through get and set, frame by frame, and stop when its target dies.
TEST(TweenEngine, InPlaceValuesMoveExactlyAsThroughGetAndSet) {
    using Start = std::function<void(TweenEngine&, Thing&, bool inPlace)>;
    // Both branches must yield the same channel type, since they meet in one conditional
    // expression; the member's type decides which it is.
    auto pick = [](Thing& thing, auto Thing::*member, bool inPlace) {
        return inPlace ? test::inPlaceOf(thing, member) : test::channelOf(thing, member);
    };
    const std::vector<std::pair<const char*, Start>> cases = {
        {"float restart",
         [&](TweenEngine& t, Thing& x, bool p) { t.to(pick(x, &Thing::value, p), 3.0f, 0.4f).ease(Ease::Linear).loops(3); }},
        {"vec2 yoyo",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.to(pick(x, &Thing::anchor, p), glm::vec2(4.0f, -1.0f), 0.3f).ease(Ease::OutBack).loops(-1, LoopType::Yoyo);
         }},
        {"vec3 punch", [&](TweenEngine& t, Thing& x,
                           bool p) { t.punch(pick(x, &Thing::position, p), glm::vec3(1.0f, 0.5f, 0.0f), 0.7f, 6, 0.5f); }},
        {"vec3 jump",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.jump(pick(x, &Thing::position, p), glm::vec3(2.0f, 0.0f, 1.0f), 1.5f, 2, 0.9f).delay(0.1f);
         }},
        {"colour incremental",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.to(pick(x, &Thing::color, p), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f), 0.25f)
                 .ease(Ease::InOutSine)
                 .loops(4, LoopType::Incremental);
         }},
        {"rotation shortest",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.rotate(pick(x, &Thing::rotation, p), glm::vec3(0.0f, 120.0f, 30.0f), 0.5f).ease(Ease::OutElastic);
         }},
        {"rotation beyond 360",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.rotate(pick(x, &Thing::rotation, p), glm::vec3(0.0f, 540.0f, 0.0f), 0.6f, RotateMode::Beyond360);
         }},
        {"rotation incremental",
         [&](TweenEngine& t, Thing& x, bool p) {
             t.rotate(pick(x, &Thing::rotation, p), glm::vec3(45.0f, 0.0f, 10.0f), 0.2f, RotateMode::Incremental)
                 .loops(3, LoopType::Incremental);
         }},
    };
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        TweenEngine tweens;
        Thing through, inPlace;
        // Both get the same starting values, none of them left at a default, so any difference
        // later comes from the way the value is written.
        for (Thing* x : {&through, &inPlace}) {
            x->value = 1.0f;
            x->anchor = {0.5f, 2.0f};
            x->position = {-1.0f, 0.0f, 2.0f};
            x->color = {1.0f, 0.0f, 0.0f, 0.5f};
            x->rotation = glm::quat(glm::radians(glm::vec3(10.0f, 20.0f, 0.0f)));
        }
        inPlace.key = 2;
        start(tweens, through, false);
        start(tweens, inPlace, true);
        // 90 frames are 1.5 s, past the longest finite case of 3 * 0.4 = 1.2 s, so the endings are
        // compared as well as the motion. The endless yoyo is still running when the loop stops.
        for (int frame = 0; frame < 90; ++frame) {
            tweens.update(test::kFrame);
            // Exact equality, because both ways must do the same arithmetic. All fields are
            // compared, which also catches a write to the wrong one. An ASSERT leaves the test at
            // the first differing frame instead of reporting every later one.
            ASSERT_EQ(inPlace.value, through.value) << "frame " << frame;
            ASSERT_EQ(inPlace.anchor, through.anchor) << "frame " << frame;
            ASSERT_EQ(inPlace.position, through.position) << "frame " << frame;
            ASSERT_EQ(inPlace.color, through.color) << "frame " << frame;
            ASSERT_EQ(inPlace.rotation, through.rotation) << "frame " << frame;
        }
        // Shows that the two really took different routes: only the setter counts writes, so
        // in-place tweens must leave the counter at 0.
        EXPECT_GT(through.writes, 10);
        EXPECT_EQ(inPlace.writes, 0);
    }
    // Once its target is dead an in-place tween writes nothing more.
    TweenEngine tweens;
    Thing thing;
    tweens.to(test::inPlaceOf(thing, &Thing::position), glm::vec3(5.0f), 1.0f);
    runSeconds(tweens, 0.25f);
    const glm::vec3 held = thing.position;
    // Without this the check after the target's death would also pass for a tween that had never
    // moved.
    EXPECT_NE(held, glm::vec3(0.0f));
    thing.alive = false;
    runSeconds(tweens, 1.0f);
    EXPECT_EQ(thing.position, held);
    EXPECT_EQ(tweens.count(), 0);
}

TEST(TweenEngine, HandlesGoStaleWhenTheirSlotIsReused) {
    TweenEngine tweens;
    Thing thing;
    TweenHandle old = tweens.to(test::valueOf(thing), 1.0f, 0.5f);
    tweens.kill(old);
    TweenHandle fresh = tweens.to(test::valueOf(thing), 2.0f, 0.5f);
    // Killing frees the slot at once and the next tween takes it, so the slot number alone cannot
    // tell the two handles apart.
    EXPECT_EQ(fresh.slot, old.slot);
    EXPECT_FALSE(tweens.isActive(old));
    EXPECT_TRUE(tweens.isActive(fresh));
    tweens.kill(old, true);  // stale: must not touch the new tween
    EXPECT_TRUE(tweens.isActive(fresh));
    // A default handle must name no tween, even while one is alive.
    EXPECT_FALSE(tweens.isActive(TweenHandle{}));
}

TEST(TweenEngine, LaterTweenWinsOnTheSameValue) {
    TweenEngine tweens;
    Thing thing;
    tweens.to(test::valueOf(thing), 10.0f, 1.0f).ease(Ease::Linear);
    // Tweens advance in the order they were started, so this one reads its start after the first
    // has written, and its own write is the last in each update.
    tweens.to(test::valueOf(thing), -10.0f, 1.0f).ease(Ease::Linear);
    // In the first update the second tween starts from what the first just wrote (2.5).
    runSeconds(tweens, 0.5f);
    // The distance is -10 - 2.5 = -12.5. Half of it gives -3.75, as the second tween's clock has
    // also counted the first update.
    EXPECT_FLOAT_EQ(thing.value, 2.5f - 12.5f * 0.5f);
}

// ---- Callbacks that change the engine while it updates --------------------------------------

// The chained tween starts at the moment the first one ended and runs in the same update,
// so the time left over from that update already moves it.
TEST(TweenCallbacks, CompletionStartsTheNextStepAtItsEndWithTheTimeLeftOver) {
    TweenEngine tweens;
    Thing thing;
    // Declared outside the callbacks, because the inner callback runs after the outer one has
    // returned; what it captures by reference must still exist then.
    TweenHandle second, third;
    tweens.to(test::valueOf(thing), 10.0f, 0.5f).ease(Ease::Linear).onComplete([&] {
        second = tweens.to(test::valueOf(thing), 0.0f, 1.0f).ease(Ease::Linear).onComplete([&] {
            third = tweens.to(test::valueOf(thing), 4.0f, 1.0f).ease(Ease::Linear).delay(0.5f);
        });
        EXPECT_TRUE(tweens.isActive(second));
    });
    tweens.update(0.75f);  // 0.25 s into the second
    // 0.75 - 0.5 leaves 0.25 s for the second tween, which runs from 10 to 0: 10 - 2.5 = 7.5.
    EXPECT_FLOAT_EQ(thing.value, 7.5f);
    EXPECT_TRUE(tweens.isActive(second));
    tweens.update(1.0f);  // the second ends 0.75 s in, the third's delay runs 0.25 s of 0.5
    EXPECT_EQ(thing.value, 0.0f);
    EXPECT_TRUE(tweens.isActive(third));
    tweens.update(0.5f);  // 0.25 s into the third
    // The first half of this update finishes the delay, the other 0.25 s moves from 0 towards 4,
    // giving 1.
    EXPECT_FLOAT_EQ(thing.value, 1.0f);
}

// A tween started by a setter or getter in the middle of an update starts at the clock's
// time: it reads its start in the same pass and moves from the next update on.
TEST(TweenCallbacks, ATweenStartedFromASetterStartsAtTheClock) {
    TweenEngine tweens;
    Thing thing, other;
    other.key = 2;
    FloatChannel channel = test::valueOf(thing);
    // A copy of the original setter, taken before it is replaced. Capturing the channel's own
    // setter by reference would make the wrapper call itself without end.
    auto baseSet = channel.set;
    channel.set = [&, baseSet](const float& v) {
        baseSet(v);
        // The original setter has already counted this write, so the condition holds on the first
        // one only and a single tween is started.
        if (thing.writes == 1) tweens.to(test::valueOf(other), 1.0f, 1.0f).ease(Ease::Linear);
    };
    tweens.to(channel, 10.0f, 1.0f).ease(Ease::Linear);
    tweens.update(0.25f);
    EXPECT_EQ(other.writes, 1) << "read and written at its start";
    EXPECT_EQ(other.value, 0.0f);
    tweens.update(0.25f);
    // Only the second update counts. If the new tween had also been given the 0.25 s of the update
    // it was started in, this would be 0.5.
    EXPECT_FLOAT_EQ(other.value, 0.25f);
}

// A chain of empty tweens that restarts itself for ever still lets an update end.
TEST(TweenCallbacks, AnEndlessChainOfEmptyTweensStillEndsEachUpdate) {
    TweenEngine tweens;
    Thing thing;
    // Each link has no duration and starts the next from its completion, raising the value by one,
    // so the value counts the links. The function refers to itself by reference and is copied into
    // each tween.
    std::function<void()> again = [&] { tweens.to(test::valueOf(thing), thing.value + 1.0f, 0.0f).onComplete(again); };
    again();
    tweens.update(kQuarter);
    EXPECT_GT(thing.value, 1000.0f);
    // The update has to stop partway along the chain, and the link it did not run must remain
    // queued, not be dropped.
    EXPECT_EQ(tweens.count(), 1);
}

TEST(TweenCallbacks, CompletionKillsTweensBeforeAndAfterIt) {
    TweenEngine tweens;
    Thing before, after, other;
    before.key = 1;
    after.key = 2;
    other.key = 3;
    // The order of creation matters: this tween comes before the one with the callback in the
    // pass, the one on `after` comes behind it.
    TweenHandle early = tweens.to(test::valueOf(before), 10.0f, 1.0f);
    // Declared first and then assigned, so that the callback can capture it and see its final
    // value when it runs.
    TweenHandle self;
    self = tweens.to(test::valueOf(other), 1.0f, 0.25f).onComplete([&] {
        EXPECT_FALSE(tweens.isActive(self));  // already over inside its own callback
        tweens.kill(early);
        tweens.killTarget(after.key);
        tweens.kill(self);  // stale: nothing happens
    });
    tweens.to(test::valueOf(after), 10.0f, 1.0f);
    tweens.update(0.25f);
    EXPECT_GT(before.value, 0.0f);  // advanced before the callback ran
    EXPECT_EQ(after.writes, 0);     // killed before its turn in the same pass
    EXPECT_EQ(tweens.count(), 0);
    float value = before.value;
    runSeconds(tweens, 1.0f);
    // A second later the value is unchanged, so the kill from the callback really ended a tween
    // that had already advanced in that pass.
    EXPECT_EQ(before.value, value);
}

TEST(TweenCallbacks, KillAllAndRestartFromACallback) {
    TweenEngine tweens;
    Thing thing;
    std::vector<TweenHandle> others;
    for (int i = 0; i < 8; ++i) { others.push_back(tweens.to(test::positionOf(thing), glm::vec3(1.0f), 2.0f)); }
    tweens.to(test::valueOf(thing), 1.0f, 0.25f).onComplete([&] {
        // Clears the engine while its update is still going through the tweens. The tween started
        // right after must survive as the only one.
        tweens.killAll();
        tweens.to(test::valueOf(thing), 5.0f, 0.25f);
    });
    tweens.update(0.25f);
    EXPECT_EQ(tweens.count(), 1);
    for (TweenHandle h : others) EXPECT_FALSE(tweens.isActive(h));
    EXPECT_EQ(thing.value, 1.0f) << "the new tween starts as the first one ends, with no time left";
    tweens.update(0.25f);
    EXPECT_EQ(thing.value, 5.0f);
    EXPECT_EQ(tweens.count(), 0);
}

// Setters and getters are user code too: starting many tweens from them must not pull the
// running tween out from under the engine.
TEST(TweenCallbacks, SettersAndGettersMayStartTweens) {
    TweenEngine tweens;
    Thing thing, spawned;
    spawned.key = 9;
    FloatChannel channel = test::valueOf(thing);
    auto baseGet = channel.get;
    auto baseSet = channel.set;
    auto spawn = [&] {
        // Two hundred starts in one call, enough for a container holding the tweens to be likely
        // to move them while the engine is still working on one.
        for (int i = 0; i < 200; ++i) tweens.to(test::valueOf(spawned), 1.0f, 1.0f);
    };
    channel.get = [baseGet, spawn] {
        spawn();
        return baseGet();
    };
    channel.set = [baseSet, spawn, &thing](const float& v) {
        baseSet(v);
        if (thing.writes == 1) spawn();
    };
    int completions = 0;
    tweens.to(channel, 10.0f, 0.5f).ease(Ease::Linear).onComplete([&] { ++completions; });
    tweens.update(0.25f);
    // The tween itself, 200 from the getter and 200 from the first write. The sum also proves that
    // the start was read only once.
    EXPECT_EQ(tweens.count(), 401);
    EXPECT_FLOAT_EQ(thing.value, 5.0f);
    tweens.update(0.25f);
    EXPECT_EQ(thing.value, 10.0f);
    EXPECT_EQ(completions, 1);
    // The finished tween is gone. The spawned ones last a second and are still running, and the
    // second write started no more.
    EXPECT_EQ(tweens.count(), 400);
}

// Completing a target's tweens runs callbacks that start new tweens on the same target:
// those are not part of the kill.
TEST(TweenCallbacks, KillTargetCompleteKeepsTweensItsCallbacksStart) {
    TweenEngine tweens;
    Thing thing;
    TweenHandle next;
    tweens.to(test::valueOf(thing), 10.0f, 1.0f).onComplete([&] {
        next = tweens.to(test::valueOf(thing), 20.0f, 1.0f).ease(Ease::Linear);
        tweens.killTarget(thing.key, true);  // nested: completes `next` at once
    });
    // Still waiting when the nested kill runs, so both the inner and the outer kill can meet it,
    // and it must end properly either way.
    TweenHandle later = tweens.to(test::positionOf(thing), glm::vec3(2.0f), 1.0f);
    tweens.killTarget(thing.key, true);
    EXPECT_FALSE(tweens.isActive(later));
    EXPECT_FALSE(tweens.isActive(next));
    // The first tween writes 10, then its callback's nested kill completes `next` at 20. The outer
    // kill must not write an older value over that.
    EXPECT_EQ(thing.value, 20.0f);
    EXPECT_EQ(thing.position, glm::vec3(2.0f));

    tweens.to(test::valueOf(thing), 10.0f, 1.0f).onComplete([&] {
        next = tweens.to(test::valueOf(thing), 30.0f, 1.0f).ease(Ease::Linear);
    });
    tweens.killTarget(thing.key, true);
    // Started during the kill without a nested one, so it has to outlive the call that triggered
    // it.
    EXPECT_TRUE(tweens.isActive(next));
    tweens.update(0.5f);
    // The completed tween left 10, so halfway to 30 is 10 + 20 * 0.5 = 20.
    EXPECT_FLOAT_EQ(thing.value, 20.0f);
}

}  // namespace
}  // namespace engine
