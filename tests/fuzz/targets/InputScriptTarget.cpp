#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "tests/fuzz/FuzzTargets.h"

namespace morsela::fuzz {

int inputScript(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::setWarnSink([](const std::string&) {}), true);  // skipped targets
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ParsedScript parsed = engine::parseInputScript(text, "fuzz.script");
    // A fake game: a target is found or not by its name, at a place that depends on it; the
    // scene changes now and then, so that wait-scene both waits and goes on.
    int frame = 0;
    engine::ScriptHooks hooks;
    hooks.locate = [](const std::string& target) -> std::optional<glm::vec2> {
        const size_t h = std::hash<std::string>{}(target);
        if (h % 4 == 0) return std::nullopt;
        return glm::vec2(float(h % 1080), float((h >> 16) % 1920));
    };
    hooks.currentScene = [&frame]() { return std::to_string(frame / 30 % 16); };
    engine::ScriptPlayer player(std::move(parsed.commands), size);
    engine::PointerState pointer;
    // Twelve seconds of game: past the ten a missing target is searched for.
    for (; frame < 720 && !player.finished(); ++frame) {
        pointer.beginFrame();
        player.update(1.0f / 60.0f, hooks, pointer);
    }
    return 0;
}

}  // namespace morsela::fuzz
