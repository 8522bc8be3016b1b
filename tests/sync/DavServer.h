#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace SyncTests {

// Apache's WebDAV module on a free loopback port, with a configuration of its own in a scratch
// directory: a folder served with PUT, GET, PROPFIND (depth infinity allowed), MKCOL, DELETE,
// behind basic authentication. Runs in the foreground as a child, so the test can stop it and
// start it again on the same port and files. Needs root (Apache changes to www-data).
class DavServer {
public:
    static constexpr const char* kUser = "family";
    static constexpr const char* kPassword = "app-pass-1234";

    // Why the server cannot run here; empty when it can.
    static std::string Unavailable() {
        if (::geteuid() != 0) return "the WebDAV tests start Apache, which needs root (id -u is not 0)";
        if (!std::filesystem::exists("/usr/sbin/apache2")) return "apache2 is not installed (scripts/setup)";
        if (!std::filesystem::exists("/usr/lib/apache2/modules/mod_dav_fs.so")) return "mod_dav_fs is missing";
        return {};
    }

    DavServer() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("larkspur-dav-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "www");
        std::filesystem::create_directories(dir_ / "run");
        std::filesystem::permissions(dir_, std::filesystem::perms(0755));
        Run("chown www-data:www-data '" + (dir_ / "www").string() + "' '" + (dir_ / "run").string() + "'");
        // MD5 rather than bcrypt: the server checks the password at every request.
        Run("htpasswd -bcm '" + (dir_ / "users").string() + "' " + kUser + " " + kPassword + " >/dev/null 2>&1");
        port_ = FreePort();
        WriteConfig();
        Start();
    }

    ~DavServer() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    void Start() {
        if (pid_ > 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string conf = (dir_ / "httpd.conf").string();
            ::execl("/usr/sbin/apache2", "apache2", "-f", conf.c_str(), "-DFOREGROUND", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready when it answers.
        for (int i = 0; i < 200; ++i) {
            if (Answers()) return;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("apache2 exited at start; see " + (dir_ / "error.log").string());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        throw std::runtime_error("apache2 did not answer on port " + std::to_string(port_));
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // Its children close the port when they go.
        for (int i = 0; i < 200 && Answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }

    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The served files on disk (for the shape of the folder only; contents are read over HTTP).
    std::filesystem::path Root() const { return dir_ / "www"; }

private:
    static void Run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }

    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        const bool found = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                           ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
        if (s >= 0) ::close(s);
        if (!found) throw std::runtime_error("no free port on loopback");
        return ntohs(a.sin_port);
    }

    bool Answers() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    void WriteConfig() const {
        const std::string d = dir_.string();
        const std::string m = "/usr/lib/apache2/modules/";
        std::ofstream conf(dir_ / "httpd.conf");
        conf << "ServerRoot \"" << d << "\"\n"
             << "ServerName 127.0.0.1\n"
             << "Listen 127.0.0.1:" << port_ << "\n"
             << "PidFile " << d << "/run/httpd.pid\n"
             << "DefaultRuntimeDir " << d << "/run\n"
             << "ErrorLog " << d << "/error.log\n"
             << "LogLevel warn\n";
        for (const char* mod : {"mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user",
                                "dav", "dav_fs", "dav_lock"})
            conf << "LoadModule " << mod << "_module " << m << "mod_" << mod << ".so\n";
        conf << "User www-data\nGroup www-data\n"
             << "StartServers 1\nServerLimit 2\nThreadsPerChild 8\nMaxRequestWorkers 16\n"
             << "KeepAliveTimeout 2\n"
             << "DavLockDB " << d << "/run/DavLock\n"
             << "DocumentRoot " << d << "/www\n"
             << "<Directory " << d << "/www>\n"
             << "  Dav On\n"
             << "  DavDepthInfinity On\n"
             << "  AuthType Basic\n"
             << "  AuthName \"family\"\n"
             << "  AuthUserFile " << d << "/users\n"
             << "  Require valid-user\n"
             << "</Directory>\n";
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace SyncTests
