// --report FILE: what each visit of a scene came to, one JSON object a line, for QA (the
// autoplay bot, scripts/qa.sh) and for testers who play by hand:
//
//   {"scene":"3","key":"GuessTheColor","progress":2,"answer":"Red","clicks":["Red","PressButton"],
//    "logs":[],"verdict":"win","toVerdict":3.317,"toHandOff":6.317,"stall":""}
//
// scene: the scene loaded; key and progress: the level's progress key and the value it played
// from ("" and -1 for a level without one); answer: the first button clicked in the visit,
// clicks: every one, logs: the game's log lines (a prize's name, "bomb"); verdict: "win",
// "lose" or "" (the first counted); toVerdict, toHandOff: game seconds from the scene's load to
// the verdict and to the next scene's load (-1 when none came); stall: the autoplay watch's line
// when the run ended on a stall. A visit's line is written when the next scene loads and at
// the end of the run, so a file read halfway through holds every finished visit.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace engine {
class Runtime;
class Entity;
}  // namespace engine

namespace morsela {

class QaReport {
public:
    QaReport() = default;
    QaReport(const QaReport&) = delete;
    QaReport& operator=(const QaReport&) = delete;
    ~QaReport();

    // Before Runtime::start, so the first scene's load is heard. "" or a message naming the file.
    std::string open(const std::string& path, engine::Runtime& runtime);
    // The run ended on a stall: its line goes with the visit that stalled.
    void stalled(const std::string& line) { stall_ = line; }
    // Writes the last visit and closes the file (before Runtime::finish).
    void close();

private:
    void traceLine(const std::string& line);
    void flush();

    engine::Runtime* runtime_ = nullptr;
    std::FILE* file_ = nullptr;
    int observer_ = 0;
    bool inVisit_ = false;
    std::string scene_, key_, answer_, verdict_, stall_;
    int progress_ = -1;
    std::vector<std::string> clicks_, logs_;
    double loadedAt_ = 0.0, verdictAt_ = -1.0, handOffAt_ = -1.0;
};

}  // namespace morsela
