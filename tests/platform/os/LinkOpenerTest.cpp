/*
 * Checks which links may be opened and how they are handed to the system's opener. checkLink
 * judges the text alone, and LinkOpener refuses what it rejects. In record mode accepted links are
 * just noted, which lets the rules for repeated taps be tested without starting a program. In open
 * mode a small script stands in for the real opener: open starts it, and reapFinished later tells
 * how it ended, so those tests have to poll before they look at the outcome.
 */
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::LinkOpener;

namespace {

TEST(CheckLink, AcceptsOnlyHttpAndHttpsWithAHost) {
    // Upper case in the scheme and host, a port, an address in brackets and a dot at the end of
    // the host are all fine. Shell characters such as $ and ; are allowed too, because the link is
    // passed to the opener as an argument and not through a shell.
    const char* accepted[] = {
        "https://example.org",
        "http://example.org/",
        "https://example.org/privacy?lang=en&x=1#top",
        "HTTPS://Example.ORG/Path",
        "https://example.org:8443/a",
        "https://sub-domain.example.co.uk./x",
        "http://127.0.0.1/",
        "https://[2001:db8::1]:443/",
        "https://example.org/%20encoded%2Fpath",
        "https://example.org/$(id);rm'x'",
        "https://example.org?query",
    };
    // checkLink returns the problem as text, so an empty result means the link is accepted.
    for (const char* url : accepted) EXPECT_EQ(engine::checkLink(url), "") << url;

    const std::pair<const char*, const char*> refused[] = {
        {"", "empty"},
        {"javascript:alert(1)", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"ftp://example.org/", "only http and https"},
        {"mailto:someone@example.org", "only http and https"},
        {"-https://example.org", "only http and https"},
        {"--help", "only http and https"},
        {"example.org", "only http and https"},
        {"https:example.org", "no host"},
        {"https:/example.org", "no host"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"https://:443/", "no host"},
        {"https://example.org/a b", "space or a control"},
        {" https://example.org", "space or a control"},
        {"https://example.org/\n--new-window", "space or a control"},
        {"https://example.org/\t", "space or a control"},
        {"https://example.org/\x7f", "space or a control"},
        {"https://exämple.org/", "non-ASCII"},
        {"https://example.org/\"quoted\"", "'\"'"},
        {"https://example.org/<script>", "'<'"},
        {"https://example.org/a\\b", "'\\'"},
        {"https://example.org/%zz", "two hex digits"},
        {"https://example.org/%4", "two hex digits"},
        {"https://user:pw@example.org/", "user name"},
        {"https://example.org@evil.example/", "user name"},
        {"https://-example.org/", "not a valid name"},
        {"https://exa..mple.org/", "not a valid name"},
        {"https://exa_mple.org/", "not a valid name"},
        {"https://example.org:http/", "port"},
        {"https://example.org:99999/", "port"},
        {"https://example.org:/", "port"},
        {"https://[::1/", "not a valid address"},
        {"https://[example]/", "not a valid address"},
    };
    for (const auto& [url, reason] : refused) {
        std::string problem = engine::checkLink(url);
        EXPECT_NE(problem.find(reason), std::string::npos) << "url: " << url << "\nproblem: " << problem;
    }
    // 20 characters and 2040 more make 2060. Nothing else is wrong with this link, so its length
    // is the reason for the refusal.
    EXPECT_NE(engine::checkLink("https://example.org/" + std::string(2040, 'a')), "");
}

TEST(LinkOpener, RecordModeRecordsAcceptedLinksOnly) {
    // The opener's path does not exist, so trying to start it would fail; success below shows that
    // record mode starts nothing.
    LinkOpener links(LinkOpener::Mode::record, "/nonexistent/opener-that-must-not-run");
    EXPECT_TRUE(links.open("https://example.org/privacy").opened);
    engine::LinkResult refused = links.open("javascript:alert(1)");
    EXPECT_FALSE(refused.opened);
    EXPECT_NE(refused.message.find("javascript:alert(1)"), std::string::npos) << refused.message;
    EXPECT_TRUE(links.open("http://example.org/terms").opened);
    EXPECT_EQ(links.recorded(), (std::vector<std::string>{"https://example.org/privacy", "http://example.org/terms"}));
    EXPECT_EQ(links.runningCount(), 0u);
}

TEST(LinkOpener, ALinkAskedForAgainWithinASecondOfTheLastTapIsIgnored) {
    LinkOpener links(LinkOpener::Mode::record, "/nonexistent/opener-that-must-not-run");
    const std::string ad = "https://example.org/ad", privacy = "https://example.org/privacy";
    // url is a reference to one of the two strings above, which must outlive the array.
    struct Tap {
        double seconds;
        const std::string& url;
        bool opens;
    } taps[] = {
        {0.0, ad, true},       {0.3, ad, false},      {0.6, ad, false},
        {0.9, ad, false},      {0.95, privacy, true},  // another link is not held up
        {1.899, ad, false},                            // 0.999 s after the last tap, though 1.9 s after the page opened
        {2.9, ad, true},                               // a full second of quiet
        {2.95, privacy, true},
    };
    // The second is counted from the last tap on the same link, ignored taps included. The tap at
    // 0.9 moves the wait on, so 1.899 is too early and 2.9 is 1.001 s after it. The privacy tap at
    // 0.95 does not clear the wait for ad, so the times are kept for each link separately.
    for (const Tap& t : taps) {
        engine::LinkResult r = links.open(t.url, t.seconds);
        EXPECT_EQ(r.opened, t.opens) << t.url << " at " << t.seconds;
        // An ignored tap is flagged as repeated and has no message, which lets a caller tell it
        // from a refused link.
        EXPECT_EQ(r.repeated, !t.opens) << t.url << " at " << t.seconds;
        EXPECT_TRUE(r.message.empty()) << r.message;
    }
    EXPECT_EQ(links.recorded(), (std::vector<std::string>{ad, privacy, ad, privacy}));
    // A refused link stays refused, tapped quickly or not.
    EXPECT_FALSE(links.open("javascript:alert(1)", 10.0).message.empty());
}

TEST(LinkOpener, RefusalMessageShowsControlBytesEscaped) {
    LinkOpener links(LinkOpener::Mode::record);
    // The hex escape ends at the bracket, which is no hex digit, so the link contains the single
    // byte 0x1b followed by "[2J". The message must spell that byte out as four visible
    // characters, or printing it could act on a terminal.
    engine::LinkResult result = links.open("https://example.org/\x1b[2J");
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.message.find("https://example.org/\\x1b[2J"), std::string::npos) << result.message;
}

class OpenModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/morsela-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // An opener that writes each of its arguments on a line of <folder>/args, then exits with
    // the given status.
    std::string writeOpener(int status) {
        std::string path = folder + "/opener";
        // The script finds its folder from its own path, so it does not depend on the current one.
        // The first line it writes is the number of arguments, which shows whether a link was
        // split up. The echo gives the test something on standard output to check for.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\n"
                            << "echo on-stdout\nexit " << status << "\n";
        // The file must be executable to be started directly. Its stream is already closed by now,
        // so the script is complete.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // Polls until every opener has exited; a generous cap so a stuck child fails the test.
    std::vector<std::string> reapAll(LinkOpener& links) {
        std::vector<std::string> failures;
        // At least 5 ms for each of 6000 rounds gives a stuck opener 30 s or more before the check
        // below fails.
        for (int i = 0; i < 6000 && links.runningCount() > 0; ++i) {
            for (std::string& failure : links.reapFinished()) failures.push_back(failure);
            if (links.runningCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(links.runningCount(), 0u);
        return failures;
    }

    // Gives an empty text if the opener never wrote its file.
    std::string readArgs() const {
        std::ifstream file(folder + "/args");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string folder;
};

TEST_F(OpenModeTest, PassesTheLinkAsOneArgumentWithoutAShell) {
    LinkOpener links(LinkOpener::Mode::open, writeOpener(0));
    // Characters a shell would act on, all legal in a link.
    const std::string accepted = "https://example.org/$(touch%20pwned);x='1'&y=*";
    // Capturing starts before the opener does, so the child inherits the redirected output, and it
    // ends after the child is reaped. An empty capture therefore means that the opener's echo was
    // kept off the game's own output.
    testing::internal::CaptureStdout();
    engine::LinkResult result = links.open(accepted);
    ASSERT_TRUE(result.opened) << result.message;
    EXPECT_TRUE(reapAll(links).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // One argument, and the link unchanged in it: nothing was expanded, split or unquoted on the
    // way.
    EXPECT_EQ(readArgs(), "1\n" + accepted + "\n");
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
    // Links are noted in record mode, not when they are really opened.
    EXPECT_TRUE(links.recorded().empty());
}

TEST_F(OpenModeTest, ReportsAnOpenerThatFails) {
    LinkOpener links(LinkOpener::Mode::open, writeOpener(3));
    // open succeeds because the program did start. Its exit status is not known until it ends, so
    // the failure comes later, from reapFinished.
    ASSERT_TRUE(links.open("https://example.org/a").opened);
    std::vector<std::string> failures = reapAll(links);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("status 3"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("https://example.org/a"), std::string::npos) << failures[0];
}

TEST_F(OpenModeTest, MissingOpenerIsAMessageNotACrash) {
    LinkOpener links(LinkOpener::Mode::open, folder + "/no-such-opener");
    // A program that cannot be started is known at once, so open itself reports it and no child is
    // left to wait for.
    engine::LinkResult result = links.open("https://example.org/");
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.message.find("cannot start"), std::string::npos) << result.message;
    EXPECT_EQ(links.runningCount(), 0u);
}

}  // namespace
