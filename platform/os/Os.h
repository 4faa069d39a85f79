#pragma once
// Operating-system services: where the game keeps its files, reading a file whole, opening a
// link in the browser, and a seed for a run that was given none.
//
//   engine::DataFolder data = engine::openDataFolder(commandLineDataDir);   // "" = the usual place
//   if (!data.ok()) { print(data.error); return 1; }                       // the game cannot start
//   SettingsStore::open(data.path);
//
//   engine::LinkOpener links(headless ? engine::LinkOpener::Mode::record
//                                     : engine::LinkOpener::Mode::open);
//   engine::LinkResult result = links.open("https://example.org/privacy");
//   if (!result.opened) debugLog(result.message);
//   for (const std::string& problem : links.reapFinished()) debugLog(problem);   // once a frame
//
// The usual data folder is $XDG_DATA_HOME/morsela, or ~/.local/share/morsela when that variable
// is unset, empty or not an absolute path. It is created (with its parents) when missing.
//
// Only http and https links with a host are opened; see checkLink for the exact rule. A
// link is handed to the opener program (xdg-open) as one argument of an argument vector, never
// through a shell, and the game does not wait for it: exited openers are collected by
// reapFinished(), which never blocks. The opener's stdin and stdout are /dev/null, so a trace
// written to stdout stays clean. In record mode (headless runs) links are checked the same way
// and recorded instead of opened.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace engine {

struct DataFolder {
    std::string path;   // absolute, exists and is a folder when ok()
    std::string error;  // one sentence naming the folder, when it cannot be used
    bool ok() const { return error.empty(); }
};

// explicitFolder: the --data-dir value, or "" for the usual place.
DataFolder openDataFolder(const std::string& explicitFolder);

// The usual folder for these environment values (null = unset); "" when neither gives one.
std::string usualDataFolder(const char* xdgDataHome, const char* home);

// Where the game keeps what it can make again (baked atlases): $XDG_CACHE_HOME/morsela, or
// ~/.cache/morsela when that variable is unset, empty or not absolute; "" when neither gives one.
// Nothing is created here: a cache's writer makes the folder when it first writes.
std::string usualCacheFolder(const char* xdgCacheHome, const char* home);

// Cache files (a header of magic, format, key, payload size and payload hash, then the payload):
// a file whose size, key or hash does not match reads as nothing, so its maker makes it again,
// without a word: a cache is never trusted blindly and never worth a message. Writes go to a
// temporary file renamed into place, so a reader never sees half a file.
std::uint64_t cacheHash(std::string_view bytes, std::uint64_t seed);  // 64 bits, chained through seed
std::optional<std::string> readCacheFile(const std::string& folder, const std::string& name, std::uint64_t key);
// Writes the payload under `key` (making the folder); false when it could not.
bool writeCacheFile(const std::string& folder, const std::string& name, std::uint64_t key, std::string_view payload);

// "" when the link may be opened, else why not ("only http and https links are opened").
std::string checkLink(const std::string& url);

// The whole of a regular file, read in one go: the one way the engine reads its files (scenes,
// prefabs, materials, sound recipes, fonts, scripts, game settings). A file that cannot be
// read gives one message, "PATH: cannot be read (REASON)", for the caller to go on with
// what follows from it ("; every sound is missing"); `missing` tells a file that is not there.
struct FileRead {
    std::string text;
    std::string error;     // "" when read
    bool missing = false;  // no such file (or folder on the way)
    bool ok() const { return error.empty(); }
};
FileRead readWholeFile(const std::string& path);

// Hands the heap's free pages back to the system (glibc's malloc_trim; nothing elsewhere). The
// start's transient buffers (files read whole, parsed scenes, baked pixels, the loading threads'
// own heaps) are freed by the first frame but kept resident otherwise, under the driver's share.
void releaseFreedMemory();

// A fresh seed from the operating system's entropy (getrandom, through std::random_device), so
// that two launches play different draws. It is below 2^32, so it reads back exactly through
// --seed and through any JSON reader.
std::uint64_t seedFromSystem();

struct LinkResult {
    bool opened = false;    // true: handed to the opener, or recorded
    std::string message;    // why not, when !opened and not repeated
    bool repeated = false;  // ignored: the same link was asked for less than a second before
};

class LinkOpener {
public:
    enum class Mode { open, record };

    // program: the opener, looked up in PATH; tests pass their own.
    explicit LinkOpener(Mode mode, std::string program = "xdg-open");
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;
    ~LinkOpener();  // collects openers that have exited; never waits for the rest

    LinkResult open(const std::string& url);
    // The same, for a player's tap: a link asked for again less than kRepeatSeconds after the
    // last time it was asked for is ignored (five quick taps open one page, not five), counted
    // on the caller's clock `seconds`. Other links are not held up.
    LinkResult open(const std::string& url, double seconds);
    static constexpr double kRepeatSeconds = 1.0;

    // Collects openers that have exited, without blocking. Returns one message for each that
    // failed (exit status not 0, or killed), naming the link.
    std::vector<std::string> reapFinished();
    std::size_t runningCount() const { return running.size(); }

    Mode mode() const { return openerMode; }
    // Every link accepted in record mode, in order.
    const std::vector<std::string>& recorded() const { return recordedLinks; }

private:
    Mode openerMode;
    std::string program;
    struct Running {
        pid_t pid;
        std::string url;
    };
    std::vector<Running> running;
    std::vector<std::string> recordedLinks;
    std::map<std::string, double> lastAsked;  // by link: when a tap last asked for it
};

}  // namespace engine
