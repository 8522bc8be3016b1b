// A home server's own certificate: refused and told with its fingerprint, trusted by that
// fingerprint, refused again once the server shows another; and a file of authorities.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dav/Certificate.h"
#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Larkspur::Sync::SyncReport;
namespace Certificate = Larkspur::Sync::Certificate;

std::string Hex(const std::string& bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// What a command prints (standard output and error together) and its exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return {"", -1};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A self-signed certificate for 127.0.0.1 made with openssl, with a key of its own each time,
// and its fingerprint as openssl prints it ("sha256 Fingerprint=AB:…").
struct MadeCertificate {
    DavServer::Tls files;
    std::string opensslFingerprint;
};

MadeCertificate MakeCertificate(const fs::path& dir, const std::string& name) {
    MadeCertificate made{{dir / (name + ".pem"), dir / (name + ".key")}, {}};
    const auto [out, status] = Shell(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        made.files.key.string() + "' -out '" + made.files.certificate.string() + "'");
    if (status != 0) throw std::runtime_error("openssl could not make a certificate: " + out);
    auto [fp,
          fpStatus] = Shell("openssl x509 -noout -fingerprint -sha256 -in '" + made.files.certificate.string() + "'");
    if (fpStatus != 0) throw std::runtime_error("openssl could not read the certificate: " + fp);
    while (!fp.empty() && (fp.back() == '\n' || fp.back() == '\r')) fp.pop_back();
    made.opensslFingerprint = fp;
    return made;
}

TEST(CertificateDigest, Sha256OfKnownTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits in the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Hex(Certificate::Sha256(text)), digest) << text.size();
    EXPECT_EQ(Certificate::Base64("ab"), "YWI=");
    EXPECT_EQ(Certificate::FromBase64("YW\nI="), "ab");
    EXPECT_FALSE(Certificate::FromBase64("YW*I"));
    EXPECT_FALSE(Certificate::PublicKeyPin("\x30\x05\x30\x03"));
}

TEST(CertificateDigest, AFingerprintIsTakenInTheFormsPeopleCopy) {
    const std::string kept =
        "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:"
        "23:45:67:89";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {kept, kept},
        {"sha256 Fingerprint=" + kept, kept},
        {"abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789", kept},
        {"abcdef0123456789", std::nullopt},                                                  // too short
        {"abcdef0123456789abcdef0123456789abcdef0123456789abcdef012345678g", std::nullopt},  // not hex
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SyncAccount::NormalFingerprint(text), expected) << text;
}

class ServerCertificateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = DavServer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        if (!fs::exists("/usr/lib/apache2/modules/mod_ssl.so") || !fs::exists("/usr/bin/openssl"))
            GTEST_SKIP() << "mod_ssl or openssl is missing (scripts/setup)";
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("larkspur-certs-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(ServerCertificateTest, RefusedThenTrustedByItsFingerprintAndRefusedAgainOnceChanged) {
    const MadeCertificate first = MakeCertificate(dir_, "first");
    const std::string fingerprint = *SyncAccount::NormalFingerprint(first.opensslFingerprint);
    DavServer server(DavKind::Apache, first.files);
    Home a("cert", server.Url());
    AppData chart = Chart("1", "Mia");
    a.Save(chart);

    // Refused, with the fingerprint to compare; nothing reaches the server.
    SyncReport r = a.Sync();
    EXPECT_EQ(r.outcome, SyncReport::Outcome::Refused);
    EXPECT_EQ(r.message, SyncReport::kCertificateRefused);
    EXPECT_EQ(r.certificate, fingerprint);
    EXPECT_FALSE(r.certificateChanged);
    EXPECT_FALSE(fs::exists(server.Root() / "Larkspur"));
    EXPECT_EQ(Larkspur::Sync::SyncEngine::LastReport(SyncAccount::SyncDir(a.path()))->certificate, fingerprint);

    // The data tool says the same, and trusts it in the form openssl prints it.
    const std::string tool = kTool + " --home '" + a.path().string() + "' sync";
    auto [refused, refusedStatus] = Shell(tool);
    EXPECT_EQ(refusedStatus, 1);
    EXPECT_NE(refused.find("refused: The server's certificate was refused"), std::string::npos) << refused;
    EXPECT_NE(refused.find("--trust-fingerprint " + fingerprint), std::string::npos) << refused;
    auto [trusted, trustedStatus] = Shell(tool + " --trust-fingerprint '" + first.opensslFingerprint + "'");
    EXPECT_EQ(trustedStatus, 0) << trusted;
    EXPECT_NE(trusted.find("synced at"), std::string::npos) << trusted;
    EXPECT_TRUE(fs::exists(server.Root() / "Larkspur" / "1" / "data.json"));
    EXPECT_EQ(SyncAccount::Load(a.path())->trustedCertificate, fingerprint);

    // Kept with the account: the next syncs go through too.
    a.Edit("1", [](AppData& d) { (*d.addedTasksList)[0].mondayStar = true; });
    r = a.Sync();
    EXPECT_EQ(r.outcome, SyncReport::Outcome::Synced) << r.message;
    const std::string onServer = ReadFile(server.Root() / "Larkspur" / "1" / "data.json");

    // Another certificate (another key) in its place: refused again and said so, nothing sent.
    const MadeCertificate second = MakeCertificate(dir_, "second");
    server.UseCertificate(second.files);
    a.Edit("1", [](AppData& d) { (*d.addedTasksList)[1].tuesdayStar = true; });
    r = a.Sync();
    EXPECT_EQ(r.outcome, SyncReport::Outcome::Refused);
    EXPECT_EQ(r.message, SyncReport::kCertificateChanged);
    EXPECT_EQ(r.certificate, *SyncAccount::NormalFingerprint(second.opensslFingerprint));
    EXPECT_TRUE(r.certificateChanged);
    EXPECT_EQ(ReadFile(server.Root() / "Larkspur" / "1" / "data.json"), onServer);

    // Pointed at a file of authorities that holds it, the device checks the certificate as
    // any other (its name included) and syncs.
    SyncAccount account = *SyncAccount::Load(a.path());
    account.trustedCertificate.clear();
    account.caFile = second.files.certificate.string();
    SyncAccount::Save(a.path(), account, false);
    r = a.Sync();
    EXPECT_EQ(r.outcome, SyncReport::Outcome::Synced) << r.message;
    EXPECT_NE(ReadFile(server.Root() / "Larkspur" / "1" / "data.json"), onServer);
}

}  // namespace
}  // namespace SyncTests
