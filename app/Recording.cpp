/*
 * Writes a window run's pointer input as a script, framed by a header and a closing line that tell
 * how to replay it. open() builds the header from the live runtime and the options, then hooks a
 * ScriptRecorder to the runtime's input observer; its text comes back through line(). close()
 * unhooks it and works out the replay's end time.
 */
#include "app/Recording.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/runtime/FrameClock.h"
#include "platform/runtime/Runtime.h"

namespace morsela {

Recording::~Recording() {
    if (file_) std::fclose(file_);
}

std::string Recording::freshDataFolder() {
    std::string pattern = "/tmp/morsela-recording-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in a null
    // byte.
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

void Recording::line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

std::string Recording::open(const std::string& path, const CommandLine& cl, const engine::RuntimeOptions& options,
                            engine::Runtime& runtime) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return "cannot write the recording " + path;
    const std::string seed = std::to_string(runtime.seed());
    std::string start = "the saved game";
    std::string replay = "morsela --headless --seed " + seed + " --ads " + options.ads;
    // A variant is noted only together with a level; given alone it appears neither in the start
    // nor in the replay line.
    if (cl.level >= 0) {
        start = "level " + std::to_string(cl.level);
        replay += " --level " + std::to_string(cl.level);
        if (cl.variant >= 0) {
            start += " variant " + std::to_string(cl.variant);
            replay += " --variant " + std::to_string(cl.variant);
        }
    }
    line("# morsela input recording: the pointer of a window run, in reference pixels, one line per change;");
    line("# each line's comment is its game frame (a fixed 1/60 s on every backend)");
    line("# seed " + seed + ", start: " + start + ", ads " + options.ads);
    // cl holds the folder the user gave, options the one the runtime uses; an empty first one
    // means the folder was made for this recording.
    if (cl.runtime.dataDir.empty()) {
        line("# save data: fresh (" + options.dataDir + ")");
        // The first 18 characters are exactly "morsela --headless", so the data folder goes in
        // right after it. Changing the start of replay means changing this count, here and below.
        replay = replay.replace(0, 18, "morsela --headless --data-dir \"$(mktemp -d)\"");
    } else {
        line("# save data: " + options.dataDir + " as it was at the start; replay from a copy of it as it was then");
        replay = replay.replace(0, 18, "morsela --headless --data-dir COPY");
    }
    line("# replay: " + replay + " --script " + path + "  (the last line gives --quit-after)");
    recorder_ = std::make_unique<engine::ScriptRecorder>(engine::FrameClock::kGameFrame,
                                                         [this](const std::string& text) { line(text); });
    runtime.setInputObserver([this](uint64_t frame, const engine::PointerState& pointer) { recorder_->frame(frame, pointer); });
    return "";
}

void Recording::close(engine::Runtime& runtime) {
    if (!file_) return;
    // Unhooked first, so no pointer line can follow the closing one.
    runtime.setInputObserver(nullptr);
    // Half a frame short of the last frame's time (paused frames count): the replay quits on
    // that very frame.
    char quitAfter[32];
    // After 150 frames the run stands at 2.5 s and the text is 2.492, between frame 149 (2.483)
    // and frame 150, so rounding to milliseconds cannot shift the frame. A run without frames
    // gives 0.000 instead of a negative time.
    std::snprintf(quitAfter, sizeof quitAfter, "%.3f",
                  std::max(0.0, runtime.runSeconds() - 0.5 * double(engine::FrameClock::kGameFrame)));
    line("# end: game frame " + std::to_string(runtime.inputFrames()) + "; --quit-after " + quitAfter +
         " ends the replay on the same frame");
    std::fclose(file_);
    // Null keeps the destructor, or a second close(), from closing the file again.
    file_ = nullptr;
}

}  // namespace morsela
