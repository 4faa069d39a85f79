// Start-up cost of rendering the game's short sounds, the cost of the music's pieces, and the
// per-frame cost of the voice engine. Goals: the short sounds render in under 60 ms; the
// largest piece of the music (one update's share) in under 4 ms; a frame with every voice
// busy costs under 2 microseconds.

#include "platform/audio/Audio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

const std::string kGameSounds = std::string(MORSELA_SOURCE_DIR) + "/content/sounds.json";

void renderGameBank(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        engine::SoundBank bank;
        bank.load(kGameSounds);
        seconds = 0.0;
        // The music renders a piece a frame (renderMusicInPieces), never all at once.
        for (int i = 0; i < bank.count(); ++i)
            if (bank.nameOf(i) != "tune") seconds += bank.at(i).seconds();
        benchmark::DoNotOptimize(bank.count());
    }
    state.counters["audio_seconds"] = seconds;
}
BENCHMARK(renderGameBank)->Unit(benchmark::kMillisecond);

void renderMusicInPieces(benchmark::State& state) {
    double largestMs = 0.0;
    int pieces = 0;
    for (auto _ : state) {
        engine::SoundBank bank;
        bank.load(kGameSounds);
        const int tune = bank.indexOf("tune");
        pieces = 0;
        for (bool done = false; !done; ++pieces) {
            const auto start = std::chrono::steady_clock::now();
            done = bank.renderSome(tune, engine::AudioEngine::kMusicRenderPerUpdate);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            largestMs = std::max(largestMs, took.count());
        }
        benchmark::DoNotOptimize(bank.at(tune).samples.data());
    }
    state.counters["largest_piece_ms"] = largestMs;
    state.counters["pieces"] = pieces;
}
BENCHMARK(renderMusicInPieces)->Unit(benchmark::kMillisecond);

engine::AudioEngine& silentEngine(engine::AudioEngine& audio) {
    engine::SoundBank bank;
    bank.load(kGameSounds);
    engine::AudioSettings settings;
    settings.forceSilent = true;
    audio.open(std::move(bank), settings);
    return audio;
}

void updateAllVoicesBusy(benchmark::State& state) {
    engine::AudioEngine audio;
    silentEngine(audio);
    for (int i = 0; i < 32; ++i) audio.play(i % 2 ? "cut" : "press", 1.0f, 1.0f + 0.01f * i, true);
    for (auto _ : state) audio.update(1.0f / 60.0f);
}
BENCHMARK(updateAllVoicesBusy);

void playAndStop(benchmark::State& state) {
    engine::AudioEngine audio;
    silentEngine(audio);
    std::uint32_t seed = 0;
    for (auto _ : state) {
        engine::VoiceId voice = audio.play("pop", 0.8f, engine::variedPitch(++seed));
        benchmark::DoNotOptimize(audio.isPlaying(voice));
        audio.stop(voice);
    }
}
BENCHMARK(playAndStop);

}  // namespace
