#include <algorithm>

#include "platform/os/Os.h"
#include "platform/scene/SceneBuild.h"

namespace engine {

SceneLoader::Prefetch::Prefetch(const SceneLoader& loader, std::vector<std::string> order, size_t ahead)
    : loader_(loader), order_(std::move(order)), ahead_(std::min(ahead, order_.size())) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No threads here: running() tells the loader to read every scene itself.
    }
}

void SceneLoader::Prefetch::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

SceneLoader::Prefetch::~Prefetch() {
    stop();
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> SceneLoader::Prefetch::wanted() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < ahead_; ++i) names.push_back(order_[(next_ + i) % order_.size()]);
    return names;
}

void SceneLoader::Prefetch::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (!dispose_.empty()) {
            std::vector<std::shared_ptr<const void>> drop;
            drop.swap(dispose_);
            dropping_ = true;
            lock.unlock();
            drop.clear();  // the documents' destruction, off the game's thread
            lock.lock();
            dropping_ = false;
            changed_.notify_all();
            continue;
        }
        std::string name;
        for (const std::string& w : wanted())
            if (!ready_.count(w)) {
                name = w;
                break;
            }
        if (name.empty()) {
            changed_.wait(lock);
            continue;
        }
        busy_ = name;
        lock.unlock();
        // Read as a load reads it; a file that cannot be read leaves the load to say so.
        const std::string path = loader_.scenePath(name);
        std::unique_ptr<SceneRead> read;
        if (const FileRead file = readWholeFile(path); file.ok()) read = loader_.read(file.text, path);
        lock.lock();
        busy_.clear();
        const std::vector<std::string> now = wanted();
        if (std::find(now.begin(), now.end(), name) != now.end()) ready_[name] = std::move(read);
        else if (read) dispose_.push_back(std::shared_ptr<const SceneRead>(std::move(read)));
        changed_.notify_all();
    }
    // Stopped: what is left is dropped here, while the game's thread closes down.
    std::map<std::string, std::unique_ptr<SceneRead>> ready = std::move(ready_);
    std::vector<std::shared_ptr<const void>> drop = std::move(dispose_);
    lock.unlock();
}

std::unique_ptr<SceneLoader::SceneRead> SceneLoader::Prefetch::loading(const std::string& name, bool want) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::unique_ptr<SceneRead> taken;
    if (stop_) return taken;  // ended: every load reads its own
    if (want) {
        // A scene of the reads ahead is waited for, read or being read, so that a load of it
        // never reads the same text twice over; any other is the load's own to read.
        const std::vector<std::string> now = wanted();
        if (std::find(now.begin(), now.end(), name) != now.end())
            changed_.wait(lock, [&] { return ready_.count(name) > 0 || stop_; });
        if (auto it = ready_.find(name); it != ready_.end()) {
            taken = std::move(it->second);
            ready_.erase(it);
        }
    }
    if (auto at = std::find(order_.begin(), order_.end(), name); at != order_.end()) {
        next_ = size_t(at - order_.begin() + 1) % order_.size();
        const std::vector<std::string> now = wanted();
        for (auto it = ready_.begin(); it != ready_.end();) {
            if (std::find(now.begin(), now.end(), it->first) != now.end()) {
                ++it;
                continue;
            }
            if (it->second) dispose_.push_back(std::shared_ptr<const SceneRead>(std::move(it->second)));
            it = ready_.erase(it);
        }
    }
    changed_.notify_all();
    return taken;
}

void SceneLoader::Prefetch::waitForReads() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
        if (stop_) return true;
        for (const std::string& w : wanted())
            if (!ready_.count(w)) return false;
        return dispose_.empty() && !dropping_;
    });
}

void SceneLoader::Prefetch::dispose(std::shared_ptr<const void> data) {
    if (!data) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;  // the thread is ending: dropped here
        dispose_.push_back(std::move(data));
    }
    changed_.notify_all();
}

void SceneLoader::prefetch(std::vector<std::string> order, size_t ahead) {
    prefetch_.reset();
    if (order.empty() || ahead == 0) return;
    prefetch_ = std::make_unique<Prefetch>(*this, std::move(order), ahead);
    if (!prefetch_->running()) prefetch_.reset();
}

void SceneLoader::endReadsAhead() {
    if (prefetch_) prefetch_->stop();
}

void SceneLoader::waitForReadsAhead() {
    if (prefetch_) prefetch_->waitForReads();
}

void SceneLoader::dispose(std::shared_ptr<const void> data) {
    if (prefetch_) prefetch_->dispose(std::move(data));
}

}  // namespace engine
