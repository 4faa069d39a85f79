// The command line's numbers: every numeric option takes only finite values in its range. A
// good value lands where the run reads it; a bad one ends the real program with status 2 and one
// line that names the option and says what it takes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "game/Language.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/RunLoop.h"

// Checks the options at two levels: parse() calls the parser inside the test, and runProgramIn()
// starts the built program and reads its exit status and output. One table of bad values feeds
// both levels, so the message and the way the program ends are tested on the same input. Each
// process run gets a temporary folder for its save data, removed afterwards. The language test
// also writes that folder's settings before the run and reads them after it. The variable below
// hands the test's own environment to the started program.
extern char** environ;

namespace {

using morsela::CommandLine;

// Returns the parser's complaint, or an empty string when it took everything. The arguments are
// taken by value because the parser wants writable char pointers, which need strings owned here.
std::string parse(std::vector<std::string> args, CommandLine& out) {
    // Must come before the pointers are gathered: inserting moves the strings, and pointers taken
    // earlier would dangle.
    args.insert(args.begin(), "morsela");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return morsela::parseCommandLine(int(argv.size()), argv.data(), out);
}

// --- Good values: each lands where the run reads it -----------------------------------------

struct GoodCase {
    std::vector<std::string> args;
    // A predicate for each row, since every option lands in a different field of a different type.
    std::function<bool(const CommandLine&)> landed;
};

TEST(CommandLine, GoodNumbersLandWhereTheRunReadsThem) {
    // The rows sit mostly on the ends of the ranges, where an off-by-one would show. The fractions
    // are 2.5, 0.5 and 0.25, which a double holds exactly, so comparing with == is sound.
    const std::vector<GoodCase> cases = {
        {{"--seed", "0"}, [](const CommandLine& c) { return c.runtime.seed == uint64_t(0); }},
        {{"--seed", "18446744073709551615"}, [](const CommandLine& c) { return c.runtime.seed == UINT64_MAX; }},
        {{"--seed", "007"}, [](const CommandLine& c) { return c.runtime.seed == uint64_t(7); }},
        {{"--quit-after", "0"}, [](const CommandLine& c) { return c.runtime.quitAfter == 0.0; }},
        {{"--quit-after", "2.5"}, [](const CommandLine& c) { return c.runtime.quitAfter == 2.5; }},
        {{"--quit-after", ".5"}, [](const CommandLine& c) { return c.runtime.quitAfter == 0.5; }},
        {{"--quit-after", "1e3"}, [](const CommandLine& c) { return c.runtime.quitAfter == 1000.0; }},
        {{"--quit-after", "1000000"}, [](const CommandLine& c) { return c.runtime.quitAfter == 1e6; }},
        {{"--quit-after-cycles", "1"}, [](const CommandLine& c) { return c.runtime.quitAfterCycles == 1; }},
        {{"--quit-after-cycles", "2147483647"}, [](const CommandLine& c) { return c.runtime.quitAfterCycles == 2147483647; }},
        {{"--screenshot", "a@b.png@0.25"},
         [](const CommandLine& c) {
             return c.screenshots.size() == 1 && c.screenshots[0].file == "a@b.png" && c.screenshots[0].seconds == 0.25;
         }},
        {{"--fps", "1"}, [](const CommandLine& c) { return c.fps == 1; }},
        {{"--fps", "1000"}, [](const CommandLine& c) { return c.fps == 1000; }},
        {{"--size", "90x160"}, [](const CommandLine& c) { return c.width == 90 && c.height == 160; }},
        {{"--size", "16384x16384"}, [](const CommandLine& c) { return c.width == 16384 && c.height == 16384; }},
        {{"--level", "0"}, [](const CommandLine& c) { return c.level == 0; }},
        {{"--level", "15"}, [](const CommandLine& c) { return c.level == 15; }},
    };
    for (const GoodCase& c : cases) {
        // Fresh for each row, so a value left by an earlier row cannot make this one pass.
        CommandLine parsed;
        EXPECT_EQ(parse(c.args, parsed), "") << c.args[0] << " " << c.args[1];
        EXPECT_TRUE(c.landed(parsed)) << c.args[0] << " " << c.args[1];
    }
}

// --- Bad values: status 2 and one line ------------------------------------------------------

// Every language the content has a table for, as --lang lists them when it refuses a code.
const char* const kLanguageCodes = "de, en, es, fr, ja, pt-BR, ru, tr";

// These are the eight codes that kLanguageCodes lists in the refusal; a new language has to go
// into both.
TEST(CommandLine, EveryLanguageOfTheContentIsAccepted) {
    for (const char* code : {"en", "es", "pt-BR", "de", "fr", "ru", "tr", "ja"}) {
        CommandLine parsed;
        EXPECT_EQ(parse({"--lang", code}, parsed), "") << code;
        EXPECT_EQ(parsed.runtime.language, code);
        // Chosen for this run only: the kept choice is still read and written under its key.
        EXPECT_EQ(parsed.runtime.languageKey, morsela::kLanguageKey);
    }
}

struct BadCase {
    std::string option;
    // An empty string is a different case: there the option does have a value, of no characters.
    std::string value;    // "<none>": the option is the last argument
    // Only a part of the line, so the tests do not fix its whole wording.
    std::string accepts;  // expected in the line
};

// Built on the first call and shared by the in-process test and the one that starts the program.
const std::vector<BadCase>& badCases() {
    static const std::string seconds = "seconds from 0 to 1000000";
    // Several values would turn into good ones if a parser cut them to fewer bits: 4294967297 is
    // 2^32 + 1 and would become 1, 4294967836 would become a width of 540, and
    // 18446744073709551616 is 2^64 and would become seed 0. Others lie one step outside a range,
    // such as 89x160 beside the accepted 90x160.
    static const std::vector<BadCase> cases = {
        {"--seed", "-1", "whole number from 0 to 18446744073709551615"},
        {"--seed", "18446744073709551616", "whole number from 0 to 18446744073709551615"},
        {"--seed", "99999999999999999999999", "whole number from 0 to 18446744073709551615"},
        {"--seed", "1.5", "whole number"},
        {"--seed", " 7", "whole number"},
        {"--seed", "+7", "whole number"},
        {"--seed", "0x10", "whole number"},
        {"--seed", "", "whole number"},
        {"--seed", "<none>", "whole number"},
        {"--quit-after", "nan", seconds},
        {"--quit-after", "inf", seconds},
        {"--quit-after", "-inf", seconds},
        {"--quit-after", "infinity", seconds},
        {"--quit-after", "1e999", seconds},
        {"--quit-after", "1000000.5", seconds},
        {"--quit-after", "-0.5", seconds},
        {"--quit-after", "0x1p4", seconds},
        {"--quit-after", "5s", seconds},
        {"--quit-after", "1e", seconds},
        {"--quit-after", ".", seconds},
        {"--quit-after", "<none>", seconds},
        {"--quit-after-cycles", "0", "whole number from 1 to 2147483647"},
        {"--quit-after-cycles", "2147483648", "whole number from 1 to 2147483647"},
        {"--quit-after-cycles", "4294967297", "whole number from 1 to 2147483647"},
        {"--quit-after-cycles", "-1", "whole number from 1 to 2147483647"},
        {"--quit-after-cycles", "nan", "whole number from 1 to 2147483647"},
        {"--screenshot", "shot.png@nan", seconds},
        {"--screenshot", "shot.png@inf", seconds},
        {"--screenshot", "shot.png@1e999", seconds},
        {"--screenshot", "shot.png@-1", seconds},
        {"--screenshot", "shot.png", "FILE@SECONDS"},
        {"--screenshot", "@2", "FILE@SECONDS"},
        {"--fps", "0", "whole number from 1 to 1000"},
        {"--fps", "1001", "whole number from 1 to 1000"},
        {"--fps", "60.5", "whole number from 1 to 1000"},
        {"--fps", "9223372036854775808", "whole number from 1 to 1000"},
        {"--fps", "inf", "whole number from 1 to 1000"},
        {"--fps", "6\n0", "whole number from 1 to 1000"},
        {"--size", "89x160", "WxH"},
        {"--size", "90x159", "WxH"},
        {"--size", "16385x960", "WxH"},
        {"--size", "540x-960", "WxH"},
        {"--size", "540x960x2", "WxH"},
        {"--size", "4294967836x960", "WxH"},
        {"--size", "x960", "WxH"},
        {"--size", "540x", "WxH"},
        {"--size", "<none>", "WxH"},
        {"--level", "16", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--level", "4294967297", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--level", "-1", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--level", "1.0", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--level", "nan", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--level", "<none>", "the levels are 0 (the loading screen) and 1 to 15"},
        {"--lang", "xx", kLanguageCodes},
        {"--lang", "EN", kLanguageCodes},
        {"--lang", "pt", kLanguageCodes},
        {"--lang", "en.json", kLanguageCodes},
        {"--lang", "../en", kLanguageCodes},
        {"--lang", "", "language code"},
        {"--lang", "<none>", "language code"},
    };
    return cases;
}

TEST(CommandLine, EveryBadNumberIsRefusedNamingTheOptionAndWhatItTakes) {
    for (const BadCase& c : badCases()) {
        CommandLine parsed;
        std::vector<std::string> args = {c.option};
        // Without a value the option ends the argument list, which is the case of a forgotten
        // number.
        if (c.value != "<none>") args.push_back(c.value);
        std::string fault = parse(args, parsed);
        // rfind with position 0 only matches at the start. The added space keeps the names apart:
        // a line about --quit-after-cycles does not pass for --quit-after.
        EXPECT_EQ(fault.rfind(c.option + " ", 0), 0u) << c.option << " " << c.value << ": " << fault;
        EXPECT_NE(fault.find(c.accepts), std::string::npos) << c.option << " " << c.value << ": " << fault;
        // Matters most for the --fps value that holds a line break itself: the complaint must not
        // repeat it raw, or it would spread over two lines.
        EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
    }
}

struct ProcessResult {
    // Stays -1 when the program could not be started, and is -1 too when a signal ended it, so
    // neither can be taken for a real exit status.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the real program headless over the save data in `folder`.
ProcessResult runProgramIn(const std::string& folder, std::vector<std::string> args) {
    const std::string logPath = folder + "/output.log";
    // Put in before the pointers are taken, as in parse(). The first entry is the program's own
    // path, which becomes its argv[0].
    args.insert(args.begin(), {MORSELA_BINARY, "--headless", "--data-dir", folder});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // posix_spawn is given no count and finds the end of the arguments by this null.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: stdout goes to the file first, then stderr
    // becomes a copy of it. The other way round, stderr would keep pointing at the test's own
    // stdout. As copies they share one file position and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    ProcessResult result;
    // Returns 0 on success and an error number otherwise; on an error there is no child to wait
    // for.
    if (posix_spawn(&pid, MORSELA_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        // A value taken for good may start a run that never ends ("nan" seconds): stop it.
        int status = 0;
        // With WNOHANG the call gives 0 while the child still runs, so the loop ends as soon as it
        // has finished. 12000 polls of 5 ms make 60 s.
        for (int polls = 0; waitpid(pid, &status, WNOHANG) == 0; ++polls) {
            if (polls == 12000) {  // a minute
                kill(pid, SIGKILL);
                // Waits for the killed child so that it does not stay behind as a zombie, and
                // fills `status` with the signal, which makes the exit code -1 below.
                waitpid(pid, &status, 0);
                break;
            }
            usleep(5000);
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the child has ended, so the file is complete.
    std::ifstream in(logPath);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

// For runs that need no earlier save data: each starts in an empty folder, and the log is already
// in the result when the folder goes.
ProcessResult runProgram(std::vector<std::string> args) {
    const std::string folder = morsela::testing::tempDir("cli");
    ProcessResult result = runProgramIn(folder, std::move(args));
    std::filesystem::remove_all(folder);
    return result;
}

// Starts one process per row, so it also covers what parse() cannot: that main turns the complaint
// into status 2 and prints it.
TEST(CommandLine, TheProgramEndsWithStatusTwoAndOneLineForEachBadNumber) {
    for (const BadCase& c : badCases()) {
        std::vector<std::string> args = {c.option};
        if (c.value != "<none>") args.push_back(c.value);
        ProcessResult run = runProgram(args);
        EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.value << ": " << run.output;
        // Exactly one line break means the line is finished and nothing else was printed, on
        // stdout or stderr.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find(c.option), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.accepts), std::string::npos) << run.output;
    }
}

// --lang is for tests and screenshots: a run with it plays in that language and leaves the
// player's kept choice as it was, absent or not.
TEST(CommandLine, ALanguageFromTheCommandLineIsNeverKept) {
    struct Case {
        const char* kept;  // "" for none
        const char* lang;
    };
    // Covers no kept choice, a kept choice that differs from the option, and one that equals it.
    const Case cases[] = {{"", "de"}, {"", "ja"}, {"fr", "de"}, {"ru", "en"}, {"pt-BR", "pt-BR"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kept \"") + c.kept + "\", --lang " + c.lang);
        const std::string folder = morsela::testing::tempDir("cli-lang");
        // The store is a temporary that is gone at the end of this statement, before the program
        // opens the same folder. With nothing to keep, the folder stays empty and the program
        // starts as on a first run.
        if (c.kept[0]) engine::SettingsStore::open(folder).store.setString(morsela::kLanguageKey, c.kept);
        ProcessResult run = runProgramIn(folder, {"--lang", c.lang, "--quit-after", "0.5", "--seed", "3"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Opened anew after the run, so the check sees what the program left on disk and not a
        // value held in memory.
        engine::SettingsOpenResult opened = engine::SettingsStore::open(folder);
        // For the rows with nothing kept, the expected value is the empty string.
        EXPECT_EQ(opened.store.getString(morsela::kLanguageKey), c.kept);
        std::filesystem::remove_all(folder);
    }
}

// The counterpart to the refusals: a good value must let the program start, end by itself and
// return 0. If it did not stop, runProgramIn() would kill it after a minute and the exit code
// would be -1.
TEST(CommandLine, AGoodNumberRunsAndQuitsWhenItSays) {
    ProcessResult run = runProgram({"--quit-after", "0.5", "--seed", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
