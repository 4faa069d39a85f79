/*
 * Builds one record per scene visit from two sources: the trace's lines, parsed as JSON, and the
 * runtime's button clicks. A "scene" line ends the running visit and starts the next; lines and
 * clicks in between fill the fields, and flush() writes them out. inVisit_ ties it together:
 * nothing is collected before the first scene, and no visit is written twice.
 */
#include "app/QaReport.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "game/Levels.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/SettingsStore.h"
#include "platform/trace/Trace.h"

namespace morsela {

namespace {

double rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

QaReport::~QaReport() { close(); }

std::string QaReport::open(const std::string& path, engine::Runtime& runtime) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return "cannot write the report " + path;
    runtime_ = &runtime;
    observer_ = engine::gameTrace().addLineObserver([this](const std::string& line) { traceLine(line); });
    runtime.setClickObserver([this](const engine::Entity& button) {
        if (!inVisit_) return;
        clicks_.push_back(button.name);
        if (answer_.empty()) answer_ = button.name;
    });
    return "";
}

void QaReport::traceLine(const std::string& line) {
    // The false turns exceptions off: a line that is not JSON gives a value that is no object and
    // is dropped.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object()) return;
    const std::string ev = e.value("ev", "");
    const double t = e.value("t", 0.0);
    if (ev == "scene") {
        // The new scene's load time is the old visit's hand-off, so it is stored before flush()
        // writes that visit and before the resets below.
        if (inVisit_) handOffAt_ = t;
        flush();
        inVisit_ = true;
        scene_ = e.value("name", "");
        loadedAt_ = t;
        verdictAt_ = -1.0;
        handOffAt_ = -1.0;
        answer_.clear();
        verdict_.clear();
        clicks_.clear();
        logs_.clear();
        key_.clear();
        progress_ = -1;
        // The value the level is about to read at its start (a --variant included).
        const LevelEntry* level = findLevel(std::atoi(scene_.c_str()));
        engine::SettingsStore* store = runtime_->world().services.settings;
        if (level && !level->progressKey.empty() && store) {
            key_ = level->progressKey;
            progress_ = store->getInt(key_);
        }
    } else if (ev == "set" && inVisit_ && verdict_.empty()) {
        // The key alone decides, whatever value was set, and the first of the two wins: a Lose
        // after a Win leaves "win".
        const std::string key = e.value("key", "");
        if (key == "Win" || key == "Lose") {
            verdict_ = key == "Win" ? "win" : "lose";
            verdictAt_ = t;
        }
    } else if (ev == "log" && inVisit_) {
        const std::string text = e.value("text", "");
        if (text != "LoadingComplete" && text.rfind("seed ", 0) != 0) logs_.push_back(text);
    }
    if (ev == "quit") flush();
}

// Clearing inVisit_ first makes a repeat harmless: the "quit" line writes the last visit and
// close() then adds nothing. A stall has to be reported before that write to appear in it.
void QaReport::flush() {
    if (!file_ || !inVisit_) return;
    inVisit_ = false;
    nlohmann::ordered_json j;
    j["scene"] = scene_;
    j["key"] = key_;
    j["progress"] = progress_;
    j["answer"] = answer_;
    j["clicks"] = clicks_;
    j["logs"] = logs_;
    j["verdict"] = verdict_;
    // Loaded at 12.0 and won at 15.3174 gives 3.317; a time still at -1 is written as -1, not as a
    // difference.
    j["toVerdict"] = verdictAt_ < 0.0 ? -1.0 : rounded(verdictAt_ - loadedAt_);
    j["toHandOff"] = handOffAt_ < 0.0 ? -1.0 : rounded(handOffAt_ - loadedAt_);
    j["stall"] = stall_;
    const std::string text = j.dump() + "\n";
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
}

// Both observers hold this object, so they are taken off before it goes, and the runtime must
// still be alive here. A report never opened, or already closed, returns at once.
void QaReport::close() {
    if (!file_) return;
    flush();
    engine::gameTrace().removeLineObserver(observer_);
    if (runtime_) runtime_->setClickObserver(nullptr);
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace morsela
