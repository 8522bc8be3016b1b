#include "desktop/ComeForward.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace Desktop {

namespace {

constexpr std::string_view kRequest = "come forward\n";
constexpr std::string_view kAnswer = "coming\n";

// The socket's address through the home's open directory ("/proc/self/fd/N/larkspur.socket"), so
// a home of any path length fits in the address.
bool AddressIn(int dirFd, sockaddr_un& address, std::string_view name = ComeForward::kFileName) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + std::string(name);
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int OpenDirectory(const std::filesystem::path& home) { return ::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// Waits until the descriptor can be read (or written) or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// Reads until a newline, at most `limit` bytes, before the deadline.
std::string ReadLine(int fd, std::size_t limit, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char c = 0;
    while (line.size() < limit && WaitFor(fd, POLLIN, deadline)) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        line.push_back(c);
        if (c == '\n') break;
    }
    return line;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

ComeForward::~ComeForward() { Stop(); }

bool ComeForward::Listen(const std::filesystem::path& home, std::function<void()> onRequest, std::string* error) {
    Stop();
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        Stop();
        return false;
    };
    dirFd_ = OpenDirectory(home);
    if (dirFd_ < 0) return fail("cannot open the home");
    sockaddr_un address{};
    if (!AddressIn(dirFd_, address)) return fail("the socket's address is too long");
    // The socket is made under a name of its own, made private and listening, and only then put
    // in its place (over one left by an app that ended: the lock is ours now; a link there is
    // replaced, not followed), so a second start never finds it refusing or open to others.
    const std::string making = std::string(kFileName) + ".new";
    sockaddr_un makingAddress{};
    if (!AddressIn(dirFd_, makingAddress, making)) return fail("the socket's address is too long");
    if (::unlinkat(dirFd_, making.c_str(), 0) != 0 && errno != ENOENT) return fail("cannot replace the socket");
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail("cannot make a socket");
    const auto failMaking = [&](const char* what) {
        const int saved = errno;
        ::unlinkat(dirFd_, making.c_str(), 0);
        errno = saved;
        return fail(what);
    };
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&makingAddress), sizeof makingAddress) != 0)
        return fail("cannot make the socket");
    if (::fchmodat(dirFd_, making.c_str(), S_IRUSR | S_IWUSR, 0) != 0)
        return failMaking("cannot keep the socket private");
    if (::listen(listenFd_, 4) != 0) return failMaking("cannot listen on the socket");
    if (::renameat(dirFd_, making.c_str(), dirFd_, kFileName) != 0) return failMaking("cannot put the socket in place");
    onRequest_ = std::move(onRequest);
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ComeForward::Serve() {
    while (!stopping_) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down by Stop
        }
        // Only the same user's programs are answered.
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool same = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        if (same && ReadLine(client, kRequest.size(), deadline) == kRequest) {
            if (onRequest_) onRequest_();
            WriteAll(client, kAnswer);
        }
        ::close(client);
    }
}

void ComeForward::Stop() {
    stopping_ = true;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        if (dirFd_ >= 0) ::unlinkat(dirFd_, kFileName, 0);
    }
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
}

bool ComeForward::Ask(const std::filesystem::path& home, std::chrono::milliseconds timeout) {
    const int dirFd = OpenDirectory(home);
    if (dirFd < 0) return false;
    sockaddr_un address{};
    bool answered = false;
    const int fd = AddressIn(dirFd, address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (fd >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // A socket with no listener (an app that was killed) refuses at once.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && WriteAll(fd, kRequest))
            answered = ReadLine(fd, kAnswer.size(), deadline) == kAnswer;
        ::close(fd);
    }
    ::close(dirFd);
    return answered;
}

}  // namespace Desktop
