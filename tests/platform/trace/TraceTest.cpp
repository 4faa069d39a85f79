/*
 * Checks the trace writer byte by byte: a test opens a trace on a temporary file, sets the clock,
 * writes events and compares the file with the expected JSON lines. The clock set last supplies
 * the "t" and "frame" fields, so it has to be set before the event it should stamp. The debugLog
 * tests go through the shared writer from gameTrace() instead, and close it again so that no later
 * test finds it open.
 */
#include "platform/trace/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using engine::TraceWriter;

namespace {

// Reads in binary so that the comparison sees the exact bytes. A missing or empty file gives an
// empty string, which then shows up as a mismatch and not as an error.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TraceTest : public ::testing::Test {
protected:
    // mkstemp creates the file and so reserves the name. Its descriptor is closed at once because
    // the writer opens the file by path. The pattern is a local array because mkstemp overwrites
    // the X characters in place.
    void SetUp() override {
        char pattern[] = "/tmp/morsela-trace-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = pattern;
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

struct EventCase {
    const char* label;
    // Makes the single writer call under test, on a trace that is already open and has its clock
    // set.
    std::function<void(TraceWriter&)> write;
    // Expected line without its newline, which the test adds.
    const char* line;
};

class TraceEventTest : public TraceTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(TraceEventTest, WritesExactLine) {
    TraceWriter trace;
    ASSERT_EQ(trace.open(path), "");
    // 330 frames at 60 per second are 5.5 seconds, hence the "t":5.500,"frame":330 that begins the
    // expected lines.
    trace.setClock(5.5, 330);
    GetParam().write(trace);
    trace.close();
    // Compares the whole file, so open and close must not add anything of their own around the one
    // event.
    EXPECT_EQ(readFile(path), std::string(GetParam().line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Events, TraceEventTest,
    ::testing::Values(EventCase{"Seed", [](TraceWriter& writer) { writer.writeSeed(18446744073709551615ull); },
                                R"({"t":5.500,"frame":330,"ev":"seed","seed":18446744073709551615})"},
                      EventCase{"Scene", [](TraceWriter& writer) { writer.writeScene("3"); },
                                R"({"t":5.500,"frame":330,"ev":"scene","name":"3"})"},
                      EventCase{"Log", [](TraceWriter& writer) { writer.writeLog("LoadingComplete"); },
                                R"({"t":5.500,"frame":330,"ev":"log","text":"LoadingComplete"})"},
                      EventCase{"SetInt", [](TraceWriter& writer) { writer.writeSet("Win", 4); },
                                R"({"t":5.500,"frame":330,"ev":"set","key":"Win","value":4})"},
                      EventCase{"SetNegative", [](TraceWriter& writer) { writer.writeSet("Delta", -12); },
                                R"({"t":5.500,"frame":330,"ev":"set","key":"Delta","value":-12})"},
                      EventCase{"SetString", [](TraceWriter& writer) { writer.writeSet("Name", "Ada"); },
                                R"({"t":5.500,"frame":330,"ev":"set","key":"Name","value":"Ada"})"},
                      EventCase{"Ad", [](TraceWriter& writer) { writer.writeAd("rewarded", "any"); },
                                R"({"t":5.500,"frame":330,"ev":"ad","op":"rewarded","network":"any"})"},
                      EventCase{"AdWatched", [](TraceWriter& writer) { writer.writeAdResult(true); },
                                R"({"t":5.500,"frame":330,"ev":"ad_result","watched":true})"},
                      EventCase{"AdSkipped", [](TraceWriter& writer) { writer.writeAdResult(false); },
                                R"({"t":5.500,"frame":330,"ev":"ad_result","watched":false})"},
                      EventCase{"Url", [](TraceWriter& writer) { writer.writeUrl("https://example.org/privacy?a=1&b=2"); },
                                R"({"t":5.500,"frame":330,"ev":"url","url":"https://example.org/privacy?a=1&b=2"})"},
                      EventCase{"Quit", [](TraceWriter& writer) { writer.writeQuit(); },
                                R"({"t":5.500,"frame":330,"ev":"quit"})"},
                      EventCase{"Escaped", [](TraceWriter& writer) { writer.writeLog("say \"hi\"\\\n\ttab\x01 é"); },
                                R"({"t":5.500,"frame":330,"ev":"log","text":"say \"hi\"\\\n\ttab\u0001 é"})"},
                      EventCase{"BadUtf8",
                                [](TraceWriter& writer) {
                                    // The literal is split because a hex escape takes as many hex
                                    // digits as follow, and b is one. The lone byte FF is not
                                    // valid UTF-8 and comes out as the replacement character
                                    // U+FFFD, bytes EF BF BD, with the text around it kept.
                                    writer.writeLog(
                                        "a\xff"
                                        "b");
                                },
                                "{\"t\":5.500,\"frame\":330,\"ev\":\"log\",\"text\":\"a\xEF\xBF\xBD"
                                "b\"}"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(TraceSeconds, HasExactlyThreeDecimals) {
    // Covers rounding in both directions and the carry: 0.0004 drops to 0.000, 12.3456 rises to
    // 12.346, and 59.9999 carries over to 60.000.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.000"},    {5.5, "5.500"},      {12.3456, "12.346"},     {0.0004, "0.000"},
        {0.0167, "0.017"}, {59.9999, "60.000"}, {1e6 / 3, "333333.333"}, {-1.25, "-1.250"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(engine::formatTraceSeconds(seconds), text) << seconds;
}

TEST_F(TraceTest, EachLineIsOnDiskBeforeTheNextWrite) {
    TraceWriter trace;
    ASSERT_EQ(trace.open(path), "");
    trace.setClock(0.0, 0);
    trace.writeScene("0");
    // Read through a separate stream while the trace is still open, so the line must already have
    // left the writer's own buffer.
    EXPECT_EQ(readFile(path), "{\"t\":0.000,\"frame\":0,\"ev\":\"scene\",\"name\":\"0\"}\n");
    // One sixtieth of a second is 0.01666..., written as 0.017.
    trace.setClock(1.0 / 60.0, 1);
    trace.writeSet("Win", 1);
    EXPECT_EQ(readFile(path),
              "{\"t\":0.000,\"frame\":0,\"ev\":\"scene\",\"name\":\"0\"}\n"
              "{\"t\":0.017,\"frame\":1,\"ev\":\"set\",\"key\":\"Win\",\"value\":1}\n");
}

TEST_F(TraceTest, SameInputsGiveSameBytes) {
    // Both runs use the same path, so open has to replace the earlier content; appending would
    // make the second result twice as long.
    auto run = [&] {
        TraceWriter trace;
        trace.open(path);
        for (std::uint64_t frame = 0; frame < 120; ++frame) {
            // Time is derived from the frame number and not from a real clock, which is what makes
            // the two runs comparable.
            trace.setClock(frame / 60.0, frame);
            // Over 120 frames this writes 18 lines (0, 7, ... 119) and the ad below 4 (0, 30, 60,
            // 90); with the quit line that makes 23. Frame 0 has both, so the order within a frame
            // is compared too.
            if (frame % 7 == 0) trace.writeSet("Count", static_cast<std::int64_t>(frame));
            if (frame % 30 == 0) trace.writeAd("interstitial", "AdMob");
        }
        trace.writeQuit();
        trace.close();
        return readFile(path);
    };
    std::string first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

TEST_F(TraceTest, UnwritablePathGivesMessageAndClosedTrace) {
    TraceWriter trace;
    std::string message = trace.open("/nonexistent-folder/trace.jsonl");
    // The message has to name the path that could not be opened.
    EXPECT_NE(message.find("/nonexistent-folder/trace.jsonl"), std::string::npos) << message;
    EXPECT_FALSE(trace.isOpen());
    trace.writeQuit();  // ignored, not a crash
}

TEST_F(TraceTest, DebugLogPrintsPlainLineAndRecordsEvent) {
    // The shared writer that debugLog records to; a local TraceWriter would not receive its lines.
    engine::TraceWriter& trace = engine::gameTrace();
    ASSERT_EQ(trace.open(path), "");
    trace.setClock(2.0, 120);
    testing::internal::CaptureStdout();
    engine::debugLog("LoadingComplete");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LoadingComplete\n");
    trace.close();
    EXPECT_EQ(readFile(path), "{\"t\":2.000,\"frame\":120,\"ev\":\"log\",\"text\":\"LoadingComplete\"}\n");

    // With the trace closed, debugLog must still print its plain line.
    testing::internal::CaptureStdout();
    engine::debugLog("no trace open");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no trace open\n");
}

// The path "-" sends the trace to standard output. debugLog then prints its plain line to stderr,
// so that stdout holds nothing but JSON lines.
TEST_F(TraceTest, DebugLogKeepsStdoutTracePure) {
    engine::TraceWriter& trace = engine::gameTrace();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Opened after both captures have started, so that the trace's output lands in the captured
    // stdout.
    ASSERT_EQ(trace.open("-"), "");
    trace.setClock(1.0, 60);
    engine::debugLog("hello");
    trace.close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hello\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\"t\":1.000,\"frame\":60,\"ev\":\"log\",\"text\":\"hello\"}\n");
}

}  // namespace
