#pragma once
// Trace and debug log: a JSON-lines record of what the game did, for tests and outside checks.
//
//   engine::TraceWriter& trace = engine::gameTrace();
//   std::string problem = trace.open("run.jsonl");          // or "-" for stdout
//   ...each frame, before anything can write:
//   trace.setClock(clock.seconds, clock.frame);
//   trace.writeScene("3");
//   engine::debugLog("LoadingComplete");                  // prints, and records a log event
//   trace.writeQuit();
//   trace.close();
//
// Each line is one object whose keys come in a fixed order: "t" (game seconds, exactly three
// decimals), "frame", "ev", then the event's own fields:
//   {"t":5.500,"frame":330,"ev":"set","key":"Win","value":4}
// Nothing in a line depends on the wall clock, so the same run gives the same bytes. Every line
// is flushed as it is written, so a crash leaves a readable trace up to its last event.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class TraceWriter {
public:
    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    // path: a file to create (truncated), or "-" for stdout. Returns "" or a message naming
    // the file; on failure the trace stays closed and writes are ignored.
    std::string open(const std::string& path);
    void close();
    bool isOpen() const;
    bool writesToStdout() const;

    // Game time and frame number stamped on every following line.
    void setClock(double seconds, std::uint64_t frame);
    // Hears every line as written (without its newline), and while the trace is closed too:
    // what live tools read of the trace (the inspector's tail, the QA report). The number given
    // back ends it with removeLineObserver.
    int addLineObserver(std::function<void(const std::string& line)> observer);
    void removeLineObserver(int id);

    // The seed of the game's draws; the first line of every game's trace.
    void writeSeed(std::uint64_t seed);
    void writeScene(const std::string& name);
    void writeLog(const std::string& text);
    void writeSet(const std::string& key, std::int64_t value);
    void writeSet(const std::string& key, const std::string& value);
    void writeAd(const std::string& op, const std::string& network);
    void writeAdResult(bool watched);
    void writeUrl(const std::string& url);
    void writeQuit();

private:
    void writeLine(const char* event, const std::string& fields);

    std::FILE* file = nullptr;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> observers;
    int nextObserver = 1;
    bool ownsFile = false;
    double seconds = 0.0;
    std::uint64_t frame = 0;
};

// The process's trace, the one debugLog records into.
TraceWriter& gameTrace();

// Prints text as one plain line (stdout, or stderr while the trace itself is on stdout so the
// trace stays pure JSON lines) and records a log event when gameTrace() is open.
void debugLog(const std::string& text);

// Formatting used by the writer, exposed for tests: "5.500", "0.000", "12.346".
std::string formatTraceSeconds(double seconds);
// A JSON string literal, quotes included; invalid UTF-8 bytes become U+FFFD.
std::string quoteTraceString(const std::string& text);

}  // namespace engine
