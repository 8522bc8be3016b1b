/*
 * Plays the push-messaging client in-process: it keeps a token, a few flags and recent event
 * names, and calls subscribed handlers back. State is read from the file once, at construction,
 * and written back whole after a change to what is saved. mutex_ guards that state and the handler
 * maps, while workersMutex_ guards only the list of threads; where both are needed, mutex_ is
 * taken first. Callbacks go through Spawn, and WaitIdle joins the threads it started.
 */
#include "engine/device/LocalFirebaseClient.h"

#include <stdexcept>

#include <nlohmann/json.hpp>
#if defined(__EMSCRIPTEN__)
#include <unistd.h>  // getentropy, from the browser's crypto.getRandomValues
#else
#include <sodium.h>
#endif

#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"

namespace Engine {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Random bytes as URL-safe base64 without padding.
#if defined(__EMSCRIPTEN__)
std::string RandomText(std::size_t bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> raw(bytes);
    // getentropy gives at most 256 bytes a call, so a longer buffer is filled in pieces.
    for (std::size_t at = 0; at < raw.size(); at += 256)
        if (getentropy(raw.data() + at, std::min<std::size_t>(256, raw.size() - at)) != 0)
            throw std::runtime_error("no random bytes");
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : raw) {
        // Bytes are pushed in at the low end and taken out six bits at a time from the top of what
        // is pending. Bits already used may run off the top of acc, as the mask picks out only the
        // six wanted.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    // The last bits are padded with zeros to a full character: 16 bytes are 128 bits, which give
    // 21 characters and 2 bits over, so 22 characters in all.
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}
#else
std::string RandomText(std::size_t bytes) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The encoded length counts the terminating zero, which the resize below cuts off again: 16
    // bytes need 23 places and leave 22 characters.
    std::string out(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
}
#endif

}  // namespace

LocalFirebaseClient::LocalFirebaseClient(fs::path file, Config config) : file_(std::move(file)), config_(config) {
    Load();
}

// Callbacks may still use this object, and destroying a std::thread that has not been joined would
// end the process.
LocalFirebaseClient::~LocalFirebaseClient() { WaitIdle(); }

// Runs a callback on a thread of its own and logs a std::exception it throws, since one leaving a
// thread's function would end the process. The thread stays in workers_, even when finished, until
// WaitIdle takes it out.
void LocalFirebaseClient::Spawn(std::function<void()> work) {
#if defined(__EMSCRIPTEN__)
    // The browser build has no threads: the callback runs at once, on the main thread.
    try {
        work();
    } catch (const std::exception& ex) {
        Log::Error(std::string("Firebase client callback: ") + ex.what());
    }
    return;
#endif
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back([work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& ex) {
            Log::Error(std::string("Firebase client callback: ") + ex.what());
        }
    });
}

void LocalFirebaseClient::WaitIdle() {
    // Callbacks may start more callbacks (a readiness handler subscribing to the token).
    for (;;) {
        // The list is swapped out so that the joins happen without workersMutex_: a callback being
        // waited for may itself call Spawn, which needs that lock. The loop ends when a pass finds
        // no new threads.
        std::vector<std::thread> running;
        {
            std::lock_guard lock(workersMutex_);
            running.swap(workers_);
        }
        if (running.empty()) return;
        for (auto& t : running) {
            // A callback may call WaitIdle itself, and a thread cannot join itself.
            if (t.get_id() == std::this_thread::get_id()) t.detach();
            else t.join();
        }
    }
}

void LocalFirebaseClient::CheckAndFixDependenciesAsync(Completion done) {
    DependencyStatus status;
    {
        std::lock_guard lock(mutex_);
        ++checks_;
        // Copied under the lock, so the callback's thread needs nothing from this object.
        status = config_.status;
    }
    Spawn([done = std::move(done), status] {
        if (done) done(status);
    });
}

// Throws unless the configured status is Available. The first successful call records the app and
// saves; later ones return the same name without writing.
std::string LocalFirebaseClient::DefaultApp() {
    std::lock_guard lock(mutex_);
    if (config_.status != DependencyStatus::Available)
        throw std::runtime_error(std::string("the client libraries are not available: ") +
                                 DependencyStatusName(config_.status));
    if (!appCreated_) {
        appCreated_ = true;
        SaveLocked();
    }
    return "[DEFAULT]";
}

void LocalFirebaseClient::SetReportUncaughtExceptionsAsFatal(bool fatal) {
    std::lock_guard lock(mutex_);
    fatal_ = fatal;
    SaveLocked();
}

void LocalFirebaseClient::LogEvent(const std::string& name) {
    std::lock_guard lock(mutex_);
    events_.push_back(name);
    // Drops the oldest: with 201 events the first one goes. The size check keeps end() -
    // kKeptEvents inside the vector.
    if (events_.size() > kKeptEvents) events_.erase(events_.begin(), events_.end() - kKeptEvents);
    SaveLocked();
}

// The caller holds mutex_. A token already there, from the file or ArriveToken, is returned
// whatever the configuration; the result is empty when there is none and none may be issued.
std::string LocalFirebaseClient::TokenLocked() {
    if (token_.empty() && config_.issueToken && config_.status == DependencyStatus::Available) {
        // Shaped like a registration token: an instance id, a colon and a long random part.
        token_ = RandomText(16) + ":APA91b" + RandomText(100);
        SaveLocked();
    }
    return token_;
}

FirebaseClient::Handle LocalFirebaseClient::SubscribeTokenReceived(TokenHandler handler) {
    std::lock_guard lock(mutex_);
    const Handle h = ++nextHandle_;
    // Shared with the callbacks under way, so a handler stays alive while it runs even if it is
    // unsubscribed meanwhile.
    auto shared = std::make_shared<TokenHandler>(std::move(handler));
    tokenHandlers_[h] = shared;
    const std::string token = TokenLocked();
    if (!token.empty()) Spawn([shared, token] { (*shared)(token); });
    return h;
}

// Stops later deliveries only: a callback already spawned holds its own reference and still runs.
// An unknown handle does nothing.
void LocalFirebaseClient::UnsubscribeTokenReceived(Handle handle) {
    std::lock_guard lock(mutex_);
    tokenHandlers_.erase(handle);
}

FirebaseClient::Handle LocalFirebaseClient::SubscribeMessageReceived(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    const Handle h = ++nextHandle_;
    messageHandlers_[h] = std::make_shared<MessageHandler>(std::move(handler));
    return h;
}

void LocalFirebaseClient::UnsubscribeMessageReceived(Handle handle) {
    std::lock_guard lock(mutex_);
    messageHandlers_.erase(handle);
}

void LocalFirebaseClient::ArriveToken(const std::string& token) {
    std::vector<std::shared_ptr<TokenHandler>> handlers;
    {
        std::lock_guard lock(mutex_);
        token_ = token;
        SaveLocked();
        // The handlers are copied under the lock and called without it, so they may subscribe,
        // unsubscribe or ask for the token. One worker calls them in the order of their handles.
        for (const auto& [h, fn] : tokenHandlers_) handlers.push_back(fn);
    }
    Spawn([handlers, token] {
        for (const auto& fn : handlers) (*fn)(token);
    });
}

// A message is not kept: handlers subscribed after this point do not get it.
void LocalFirebaseClient::ArriveMessage(const FirebaseMessage& message) {
    std::vector<std::shared_ptr<MessageHandler>> handlers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [h, fn] : messageHandlers_) handlers.push_back(fn);
    }
    Spawn([handlers, message] {
        for (const auto& fn : handlers) (*fn)(message);
    });
}

int LocalFirebaseClient::dependencyChecks() const {
    std::lock_guard lock(mutex_);
    return checks_;
}
bool LocalFirebaseClient::defaultAppCreated() const {
    std::lock_guard lock(mutex_);
    return appCreated_;
}
bool LocalFirebaseClient::reportsUncaughtExceptionsAsFatal() const {
    std::lock_guard lock(mutex_);
    return fatal_;
}
std::vector<std::string> LocalFirebaseClient::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}
std::string LocalFirebaseClient::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}
std::size_t LocalFirebaseClient::tokenHandlers() const {
    std::lock_guard lock(mutex_);
    return tokenHandlers_.size();
}
std::size_t LocalFirebaseClient::messageHandlers() const {
    std::lock_guard lock(mutex_);
    return messageHandlers_.size();
}

// Runs in the constructor, before another thread can know the object, so it takes no lock. An
// absent file or key leaves the defaults; a value of the wrong type throws and the file is set
// aside.
void LocalFirebaseClient::Load() {
    if (file_.empty()) return;
    try {
        // A file that cannot be read is set aside like one that does not parse (below).
        const Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(file_, kMaxFileSize);
        if (!text) throw std::runtime_error(text.reason());
        if (!*text) return;
        const auto j = ordered_json::parse(**text);
        token_ = j.value("token", "");
        appCreated_ = j.value("defaultAppCreated", false);
        fatal_ = j.value("reportUncaughtExceptionsAsFatal", false);
        events_ = j.value("analyticsEvents", std::vector<std::string>{});
    } catch (const std::exception& ex) {
        // Moved away so that the next save does not overwrite it. The error code keeps a failed
        // rename from throwing out of the constructor.
        std::error_code ec;
        fs::rename(file_, file_.string() + ".damaged", ec);
        Log::Warning("The push-messaging client's file could not be read and was set aside: " + std::string(ex.what()));
    }
}

// The caller holds mutex_. A failed write is logged and not thrown: the state in memory stands,
// and the next save writes all of it again.
void LocalFirebaseClient::SaveLocked() const {
    if (file_.empty()) return;
    ordered_json j;
    j["token"] = token_;
    j["defaultAppCreated"] = appCreated_;
    j["reportUncaughtExceptionsAsFatal"] = fatal_;
    j["analyticsEvents"] = events_;
    try {
        std::error_code ec;
        fs::create_directories(file_.parent_path(), ec);
        if (const Result<void> written = AtomicFile::Write(file_, j.dump(2) + "\n"); !written)
            Log::Error("The push-messaging client could not write its file: " + written.reason());
    } catch (const std::exception& ex) {
        // The JSON library's refusal of a text it cannot write.
        Log::Error("The push-messaging client could not write its file: " + std::string(ex.what()));
    }
}

}  // namespace Engine
