#include "app/DisplayModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace morsela {

std::string displayModulePath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "morsela-display.so";  // no /proc: a name the loader refuses plainly
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "morsela-display.so";
}

namespace {

const DisplayModule* load(std::string& problem) {
    const std::string path = displayModulePath();
    // A path with a slash: the loader opens that file and searches nowhere else. Every symbol
    // bound now, so a module that does not fit this program fails here, not in the middle of a run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's words mostly begin with the file's name again.
        const char* said = dlerror();
        std::string why = said ? said : "no reason given";
        if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
        problem = "the display module " + path + " cannot be loaded: " + why;
        return nullptr;
    }
    using Entry = const DisplayModule* (*)(int, int*);
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, MORSELA_DISPLAY_ENTRY));
    if (!entry) {
        const char* why = dlerror();
        problem = "the display module " + path + " has no entry point: " + (why ? why : "no reason given");
        return nullptr;  // left loaded: its constructors have run, and unloading it buys nothing
    }
    int version = 0;
    const DisplayModule* module = entry(kDisplayModuleVersion, &version);
    if (!module)
        problem = "the display module " + path + " is of version " + std::to_string(version) +
                  ", this program needs version " + std::to_string(kDisplayModuleVersion);
    return module;
}

}  // namespace

const DisplayModule* openDisplayModule(std::string& problem) {
    static std::string why;
    static const DisplayModule* const module = load(why);
    problem = why;
    return module;
}

}  // namespace morsela
