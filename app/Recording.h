// --record FILE: the window's pointer, written down game frame by game frame as an input script
// that a headless run replays to the same trace.
//
//   Recording recording;
//   std::string problem = recording.open(cl.recordPath, cl, options, runtime);   // after start
//   ...the window runs; every game frame's pointer reaches the file through the runtime...
//   recording.close(runtime);                                                    // at the end
//
// The header names what the replay needs: the seed in use, the level started at, the ads
// mode, and the save data the run began with. Without --data-dir a recording plays on fresh save
// data of its own, so that anyone replays it from the same start; the replay line in the header
// says how. The last line gives the --quit-after that ends the replay on the recording's last
// frame. Every line is flushed as it is written: a crash leaves a replayable file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "platform/input/ScriptRecorder.h"

namespace morsela {

class Recording {
public:
    Recording() = default;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording();

    // A fresh data folder under /tmp for a recording that was given none; "" if none can be made.
    static std::string freshDataFolder();

    // Creates the file, writes the header and starts taking the runtime's pointer. `options` are
    // the ones the runtime was made with. "" or a message naming the file.
    std::string open(const std::string& path, const CommandLine& cl, const engine::RuntimeOptions& options,
                     engine::Runtime& runtime);
    // Writes the closing line and closes the file.
    void close(engine::Runtime& runtime);

private:
    void line(const std::string& text);

    std::FILE* file_ = nullptr;
    std::unique_ptr<engine::ScriptRecorder> recorder_;
};

}  // namespace morsela
