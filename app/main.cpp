// morsela: the game. Parses the command line, picks a backend (window, offscreen or headless)
// and runs the frame loop until the game quits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameBehaviours.h"
#include "app/Backends.h"
#include "game/Levels.h"

int main(int argc, char** argv) {
    morsela::CommandLine cl;
    std::string error = morsela::parseCommandLine(argc, argv, cl);
    if (!error.empty()) {
        // One line: scripts and outside checks read it, and --help has the rest.
        std::fprintf(stderr, "morsela: %s\n", error.c_str());
        return 2;
    }
    if (cl.help) {
        std::printf("%s", morsela::usage());
        return 0;
    }
    if (cl.listLevels) {  // one level a line: its scene, then its variants (for scripts/qa.sh)
        for (const morsela::LevelEntry& level : morsela::levelTable()) {
            std::printf("%d", level.scene);
            for (const std::string& name : level.names) std::printf(" %s", name.c_str());
            std::printf("\n");
        }
        return 0;
    }
    morsela::registerGameBehaviours();
    return morsela::run(cl);
}
