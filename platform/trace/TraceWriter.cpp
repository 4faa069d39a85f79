/*
 * Turns game events into JSON lines: the event methods format their own fields and hand them to
 * writeLine, which stamps the clock values last set, tells the observers and then writes to the
 * file. The file pointer alone decides whether the trace is open, while ownsFile decides whether
 * closing it calls fclose. Observers stay registered across open and close.
 */
#include "platform/trace/Trace.h"

#include <cerrno>
#include <cstring>

namespace engine {

TraceWriter::~TraceWriter() { close(); }

std::string TraceWriter::open(const std::string& path) {
    // The earlier trace ends first, so a failed open leaves nothing open, not the old file.
    close();
    if (path == "-") {
        file = stdout;
        return "";
    }
    file = std::fopen(path.c_str(), "wb");
    if (!file) return "Trace: cannot write " + path + " (" + std::strerror(errno) + ")";
    ownsFile = true;
    return "";
}

void TraceWriter::close() {
    // Stdout belongs to the process, so it is only flushed; closing it would cut off later prints
    // too.
    if (file && ownsFile) std::fclose(file);
    else if (file) std::fflush(file);
    file = nullptr;
    ownsFile = false;
}

bool TraceWriter::isOpen() const { return file != nullptr; }

bool TraceWriter::writesToStdout() const { return file == stdout; }

void TraceWriter::setClock(double gameSeconds, std::uint64_t frameNumber) {
    seconds = gameSeconds;
    frame = frameNumber;
}

int TraceWriter::addLineObserver(std::function<void(const std::string& line)> observer) {
    observers.emplace_back(nextObserver, std::move(observer));
    // Ids count up and are not reused, so an old id cannot remove a later observer.
    return nextObserver++;
}

void TraceWriter::removeLineObserver(int id) {
    for (auto it = observers.begin(); it != observers.end(); ++it)
        if (it->first == id) {
            observers.erase(it);
            return;
        }
}

// fields is empty or starts with a comma, because it is pasted straight after the event name;
// event goes in unescaped.
void TraceWriter::writeLine(const char* event, const std::string& fields) {
    if (!file && observers.empty()) return;
    std::string line = "{\"t\":" + formatTraceSeconds(seconds) + ",\"frame\":" + std::to_string(frame) + ",\"ev\":\"" +
                       event + "\"" + fields + "}";
    // Observers get the line before the newline is added, and even with no file open.
    for (const auto& entry : observers) entry.second(line);
    if (!file) return;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

void TraceWriter::writeSeed(std::uint64_t seed) { writeLine("seed", ",\"seed\":" + std::to_string(seed)); }

void TraceWriter::writeScene(const std::string& name) { writeLine("scene", ",\"name\":" + quoteTraceString(name)); }

void TraceWriter::writeLog(const std::string& text) { writeLine("log", ",\"text\":" + quoteTraceString(text)); }

void TraceWriter::writeSet(const std::string& key, std::int64_t value) {
    writeLine("set", ",\"key\":" + quoteTraceString(key) + ",\"value\":" + std::to_string(value));
}

void TraceWriter::writeSet(const std::string& key, const std::string& value) {
    writeLine("set", ",\"key\":" + quoteTraceString(key) + ",\"value\":" + quoteTraceString(value));
}

void TraceWriter::writeAd(const std::string& op, const std::string& network) {
    writeLine("ad", ",\"op\":" + quoteTraceString(op) + ",\"network\":" + quoteTraceString(network));
}

void TraceWriter::writeAdResult(bool watched) {
    writeLine("ad_result", watched ? ",\"watched\":true" : ",\"watched\":false");
}

void TraceWriter::writeUrl(const std::string& url) { writeLine("url", ",\"url\":" + quoteTraceString(url)); }

void TraceWriter::writeQuit() { writeLine("quit", ""); }

}  // namespace engine
