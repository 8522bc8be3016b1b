#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace SyncTests {

// The WebDAV servers Debian ships that the sync is tried against. Each keeps its own ways:
// Apache's mod_dav checks If-Match but writes without a lock (and lists a whole tree at once
// only when allowed); lighttpd takes one request at a time and refuses a listing of a whole
// tree; nginx's dav and dav-ext modules ignore If-Match and If-None-Match, list no ETags and
// refuse MKCOL without a trailing slash; rclone ignores If-Match, writes uploads in place and
// answers 423 to uploads at the same moment; chezdav (phodav) takes digest authentication only,
// refuses a listing of a whole tree and lists folders without their trailing slash.
enum class DavKind { Apache, Lighttpd, Nginx, Rclone, Chezdav };

inline const char* KindName(DavKind kind) {
    switch (kind) {
        case DavKind::Apache: return "Apache";
        case DavKind::Lighttpd: return "Lighttpd";
        case DavKind::Nginx: return "Nginx";
        case DavKind::Rclone: return "Rclone";
        case DavKind::Chezdav: return "Chezdav";
    }
    return "?";
}

inline void PrintTo(DavKind kind, std::ostream* os) { *os << KindName(kind); }

// A WebDAV server on a free loopback port, with a configuration of its own in a scratch
// directory: a folder served with PUT, GET, PROPFIND, MKCOL, DELETE, behind basic
// authentication. Runs in the foreground as a child, so the test can stop it and start it again
// on the same port and files. Needs root (the servers change to www-data).
class DavServer {
public:
    static constexpr const char* kUser = "family";
    static constexpr const char* kPassword = "app-pass-1234";

    // Why the server cannot run here; empty when it can.
    static std::string Unavailable(DavKind kind = DavKind::Apache) {
        if (::geteuid() != 0) return "the WebDAV tests start their servers, which needs root (id -u is not 0)";
        if (!std::filesystem::exists("/usr/bin/htpasswd")) return "htpasswd is missing (apache2-utils, scripts/setup)";
        switch (kind) {
            case DavKind::Apache:
                if (!std::filesystem::exists("/usr/sbin/apache2")) return "apache2 is not installed (scripts/setup)";
                if (!std::filesystem::exists("/usr/lib/apache2/modules/mod_dav_fs.so")) return "mod_dav_fs is missing";
                break;
            case DavKind::Lighttpd:
                if (!std::filesystem::exists("/usr/lib/lighttpd/mod_webdav.so"))
                    return "lighttpd-mod-webdav is not installed (scripts/setup)";
                break;
            case DavKind::Nginx:
                if (!std::filesystem::exists("/usr/lib/nginx/modules/ngx_http_dav_ext_module.so"))
                    return "nginx-extras is not installed (scripts/setup)";
                break;
            case DavKind::Rclone:
                if (!std::filesystem::exists("/usr/bin/rclone")) return "rclone is not installed (scripts/setup)";
                break;
            case DavKind::Chezdav:
                if (!std::filesystem::exists("/usr/bin/chezdav")) return "chezdav is not installed (scripts/setup)";
                break;
        }
        return {};
    }

    // Apache's certificate and key (PEM files) when it serves over TLS.
    struct Tls {
        std::filesystem::path certificate, key;
    };

    explicit DavServer(DavKind kind = DavKind::Apache, std::optional<Tls> tls = std::nullopt)
        : kind_(kind), tls_(std::move(tls)) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("larkspur-dav-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "www");
        std::filesystem::create_directories(dir_ / "run");
        std::filesystem::permissions(dir_, std::filesystem::perms(0755));
        Run("chown www-data:www-data '" + (dir_ / "www").string() + "' '" + (dir_ / "run").string() + "'");
        // MD5 rather than bcrypt: the server checks the password at every request.
        Run("htpasswd -bcm '" + (dir_ / "users").string() + "' " + kUser + " " + kPassword + " >/dev/null 2>&1");
        Run("chmod 0644 '" + (dir_ / "users").string() + "'");
        // The same user for digest authentication (realm "family"), as htdigest writes it.
        Run("printf '%s:family:%s\\n' " + std::string(kUser) + " $(printf '%s' '" + kUser + ":family:" + kPassword +
            "' | md5sum | cut -d' ' -f1) > '" + (dir_ / "users.digest").string() + "'");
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
        const std::string conf = (dir_ / "server.conf").string();
        const std::string www = (dir_ / "www").string();
        const std::string addr = "127.0.0.1:" + std::to_string(port_);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open((dir_ / "server.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            switch (kind_) {
                case DavKind::Apache:
                    ::execl("/usr/sbin/apache2", "apache2", "-f", conf.c_str(), "-DFOREGROUND",
                            static_cast<char*>(nullptr));
                    break;
                case DavKind::Lighttpd:
                    ::execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
                    break;
                case DavKind::Nginx:
                    ::execl("/usr/sbin/nginx", "nginx", "-c", conf.c_str(), "-p", dir_.c_str(),
                            static_cast<char*>(nullptr));
                    break;
                case DavKind::Rclone:
                    // Its own empty configuration; as www-data, like the others' workers.
                    ::setenv("RCLONE_CONFIG", conf.c_str(), 1);
                    if (::setgid(33) != 0 || ::setuid(33) != 0) ::_exit(126);
                    ::execl("/usr/bin/rclone", "rclone", "serve", "webdav", www.c_str(), "--addr", addr.c_str(),
                            "--user", kUser, "--pass", kPassword, "--log-level", "ERROR", static_cast<char*>(nullptr));
                    break;
                case DavKind::Chezdav: {
                    const std::string port = std::to_string(port_), digest = (dir_ / "users.digest").string();
                    if (::setgid(33) != 0 || ::setuid(33) != 0) ::_exit(126);
                    ::execl("/usr/bin/chezdav", "chezdav", "--local", "--no-mdns", "-p", port.c_str(), "-P",
                            www.c_str(), "-d", digest.c_str(), "--realm", "family", static_cast<char*>(nullptr));
                    break;
                }
            }
            ::_exit(127);
        }
        // Ready when it answers.
        for (int i = 0; i < 400; ++i) {
            if (Answers()) return;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error(std::string(KindName(kind_)) + " exited at start; see " + dir_.string());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        throw std::runtime_error(std::string(KindName(kind_)) + " did not answer on port " + std::to_string(port_));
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

    // Apache serves another certificate from now on (stopped and started again, same port and files).
    void UseCertificate(const Tls& tls) {
        Stop();
        tls_ = tls;
        WriteConfig();
        Start();
    }

    DavKind kind() const { return kind_; }
    int port() const { return port_; }
    std::string Url() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }
    // Apache's log of the requests it answered: one line per request, "METHOD PATH STATUS".
    std::filesystem::path AccessLog() const { return dir_ / "access.log"; }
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
        std::ofstream conf(dir_ / "server.conf");
        switch (kind_) {
            case DavKind::Apache: WriteApache(conf); break;
            case DavKind::Lighttpd: WriteLighttpd(conf); break;
            case DavKind::Nginx: WriteNginx(conf); break;
            case DavKind::Rclone:
            case DavKind::Chezdav: break;  // everything on its command line
        }
    }

    void WriteApache(std::ofstream& conf) const {
        const std::string d = dir_.string();
        const std::string m = "/usr/lib/apache2/modules/";
        conf << "ServerRoot \"" << d << "\"\n"
             << "ServerName 127.0.0.1\n"
             << "Listen 127.0.0.1:" << port_ << "\n"
             << "PidFile " << d << "/run/httpd.pid\n"
             << "DefaultRuntimeDir " << d << "/run\n"
             << "ErrorLog " << d << "/error.log\n"
             << "LogLevel warn\n"
             // What each request got, for the tests that look at how a sync talks to it.
             << "CustomLog " << d << "/access.log \"%m %U %>s\"\n";
        for (const char* mod : {"mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user",
                                "dav", "dav_fs", "dav_lock"})
            conf << "LoadModule " << mod << "_module " << m << "mod_" << mod << ".so\n";
        if (tls_)
            conf << "LoadModule ssl_module " << m << "mod_ssl.so\n"
                 << "SSLEngine on\n"
                 << "SSLCertificateFile " << tls_->certificate.string() << "\n"
                 << "SSLCertificateKeyFile " << tls_->key.string() << "\n";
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

    void WriteLighttpd(std::ofstream& conf) const {
        const std::string d = dir_.string();
        conf << "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_webdav\")\n"
             << "server.document-root = \"" << d << "/www\"\n"
             << "server.bind = \"127.0.0.1\"\n"
             << "server.port = " << port_ << "\n"
             << "server.username = \"www-data\"\nserver.groupname = \"www-data\"\n"
             << "server.errorlog = \"" << d << "/run/error.log\"\n"
             << "server.max-keep-alive-idle = 2\n"
             // Without a type the server sends no ETag with a file.
             << "mimetype.assign = (\".json\" => \"application/json\")\n"
             << "webdav.activate = \"enable\"\n"
             << "webdav.is-readonly = \"disable\"\n"
             << "auth.backend = \"htpasswd\"\n"
             << "auth.backend.htpasswd.userfile = \"" << d << "/users\"\n"
             << "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"family\", "
             << "\"require\" => \"valid-user\"))\n";
    }

    void WriteNginx(std::ofstream& conf) const {
        const std::string d = dir_.string();
        conf << "load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;\n"
             << "daemon off;\nuser www-data;\nworker_processes 1;\n"
             << "pid " << d << "/run/nginx.pid;\n"
             << "error_log " << d << "/run/error.log warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n"
             << "  access_log off;\n"
             << "  client_body_temp_path " << d << "/run/body;\n"
             << "  proxy_temp_path " << d << "/run/proxy;\n"
             << "  fastcgi_temp_path " << d << "/run/fastcgi;\n"
             << "  uwsgi_temp_path " << d << "/run/uwsgi;\n"
             << "  scgi_temp_path " << d << "/run/scgi;\n"
             << "  keepalive_timeout 2;\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << port_ << ";\n"
             << "    root " << d << "/www;\n"
             << "    location / {\n"
             << "      dav_methods PUT DELETE MKCOL;\n"
             << "      dav_ext_methods PROPFIND OPTIONS;\n"
             << "      dav_access user:rw group:rw all:r;\n"
             << "      client_max_body_size 0;\n"
             << "      auth_basic \"family\";\n"
             << "      auth_basic_user_file " << d << "/users;\n"
             << "    }\n"
             << "  }\n"
             << "}\n";
    }

    DavKind kind_;
    std::optional<Tls> tls_;
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace SyncTests
