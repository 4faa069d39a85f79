// A hand-off to a scene the content lacks (a save or a build with other content) never leaves
// the player on a finished level or the loading screen: the first level loads instead, and one
// line says so. Both roads are taken: straight to the next level, and through the loading
// screen, which loads the level the hand-off named.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "tests/game/FlowContent.h"

using namespace morsela;
using namespace morsela::testing;

namespace {

struct Warnings {
    Warnings() : previous(engine::setWarnSink([this](const std::string& t) { lines.push_back(t); })) {}
    ~Warnings() { engine::setWarnSink(previous); }
    std::vector<std::string> lines;
    engine::LogSink previous;
};

}  // namespace

TEST(MissingScene, AHandOffToASceneTheContentLacksLoadsTheFirstLevelAndSaysSo) {
    struct Case {
        int missing;                      // the scene file taken out of the content
        std::vector<std::string> visits;  // the scenes loaded, from the start
    } cases[] = {
        // 1 -> 2 -> 3 are hand-offs one and two of the run: straight on, to a scene that is gone;
        // the first level's own hand-off is then the third, by the loading screen.
        {3, {"0", "1", "2", "1", "0"}},
        // The third hand-off (from 3) goes by the loading screen, which asks for scene 4.
        {4, {"0", "1", "2", "3", "0", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("without scene " + std::to_string(c.missing));
        const std::string content = makeFlowContent({.delay = 0.2f});
        const std::string missing = std::to_string(c.missing);
        std::filesystem::remove(std::filesystem::path(content) / "scenes" / (missing + ".json"));
        Warnings warnings;
        GameRun run({.content = content, .dataDir = tempDir("missing"), .script = "click NextButton\n"});
        ASSERT_TRUE(run.ok());
        std::vector<std::string> visits{run.scene()};
        ASSERT_TRUE(run.until(
            [&] {
                if (run.scene() != visits.back()) visits.push_back(run.scene());
                return visits.size() == c.visits.size();
            },
            30.0))
            << "stuck in scene " << run.scene();
        EXPECT_EQ(visits, c.visits);
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_EQ(warnings.lines[0], content + "/scenes/" + missing + ".json: no such scene file; scene 1 loads instead");
        std::filesystem::remove_all(content);
    }
}
