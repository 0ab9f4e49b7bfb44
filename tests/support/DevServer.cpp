/*
 * Spawns a server program as a child process, learns its port by polling the file its stdout goes
 * to, and then drives it over HTTP with libcurl. The constructor sets the child's pid and port,
 * every request is built on that port, and `stop()` clears both, so a request after a stop returns
 * an error reply without touching the network. The log, rule, hold and variant calls are thin JSON
 * wrappers round `request()`, while `call()` first encrypts its parameters under a key read from
 * the settings file. The file-local helpers do the hashing, AES, base64 and libcurl callbacks for
 * these methods.
 */
#include "tests/support/DevServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result is raw bytes, not hex: 32 of them for SHA-256, 16 for MD5.
std::string digest(const EVP_MD* md, const std::string& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string cipher(const std::string& input, const std::string& keyString, bool encrypt, bool* ok) {
    // Hashing turns a key string of any length into exactly the 32 bytes AES-256 needs.
    const std::string key = digest(EVP_sha256(), keyString);
    const unsigned char iv[16] = {0};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so the spare 32 always suffice: 16 bytes in give 32 out, with
    // room for 48.
    std::string out(input.size() + 32, '\0');
    int written = 0;
    int last = 0;
    *ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                            iv, encrypt) == 1 &&
          EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                           reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())) == 1 &&
          EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) == 1;
    // Drops the unused tail. After a failure the result is empty, so bytes decrypted before a bad
    // final block never reach the caller.
    out.resize(*ok ? static_cast<std::size_t>(written + last) : 0);
    return out;
}

std::string base64(const std::string& bytes) {
    // Every started group of 3 bytes takes 4 characters, and `EVP_EncodeBlock` also writes a
    // closing NUL, hence the extra 1. For 4 bytes that is 4 * (6 / 3) + 1 = 9, cut to 8 below.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Returns false for a length that is no multiple of 4 or for characters the decoder refuses. Empty
// text is valid and gives empty bytes.
bool unbase64(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.assign(text.size() / 4 * 3 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    std::size_t length = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!text.empty() && text.back() == '=') --length;
    // "TQ==" decodes to 3 bytes; both checks take one off, which leaves the single real byte.
    if (text.size() > 1 && text[text.size() - 2] == '=') --length;
    out.resize(length);
    return true;
}

// libcurl may deliver a body in several pieces, so this appends. Returning any other count than
// the one received would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line, including the status line and the blank line at the
// end; these hold no colon and are passed over.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& headers = *static_cast<std::map<std::string, std::string>*>(user);
    const std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the first colon splits, so a value may hold colons itself. "Content-Type:
        // text/html\r\n" is stored as "content-type" with "text/html".
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        // For a value of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the
        // whole value is erased.
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        // A header sent twice keeps its last value.
        headers[name] = value;
    }
    return size * count;
}

}  // namespace

DevServer::DevServer(std::string program, std::string root, std::vector<std::string> contentFolders,
                     std::vector<std::string> arguments)
    : root_(std::move(root)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zt-devserver-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "DevServer: cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    const std::string out = folder_ + "/stdout";
    const std::string err = folder_ + "/stderr";

    std::vector<std::string> args = {program, "--port", "0", "--root", root_, "--exit-with-parent"};
    for (const std::string& folder : contentFolders) {
        args.push_back("--content");
        args.push_back(folder);
    }
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `args`, so `args` must be complete by now: growing
    // it later could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: the child can't block on a full pipe, and the output can be read
    // again at any time, even after the child has ended.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // `posix_spawn` returns the error number itself, which is why `strerror` gets `spawned` and
    // not `errno`.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Keeps `stop()` from signalling a pid that was never started.
        pid_ = -1;
        ADD_FAILURE() << "DevServer: cannot start " << program << ": " << std::strerror(spawned);
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string prefix = "listening on 127.0.0.1:";
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = readText(out);
        const auto at = text.find(prefix);
        // Waits for the end of the line as well, since a read may catch it half written: "…:54"
        // would otherwise pass for port 54 when "54321" is on its way.
        const auto end = at == std::string::npos ? std::string::npos : text.find('\n', at);
        if (end != std::string::npos) {
            port_ = std::atoi(text.c_str() + at + prefix.size());
            return;
        }
        int status = 0;
        // A child that ended early is reaped here and its pid forgotten, so `stop()` can't signal
        // an unrelated process that got the same number.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            ADD_FAILURE() << "DevServer: " << program << " ended at start: " << readText(err);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "DevServer: " << program << " did not listen within 10 s";
    // Ends the child that is still running; `port_` was never set, so `isRunning()` stays false.
    stop();
}

// The child must be gone before its output folder is removed. The `error_code` overload keeps a
// failed removal from throwing out of the destructor.
DevServer::~DevServer() {
    stop();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

std::string DevServer::output() const { return folder_.empty() ? std::string() : readText(folder_ + "/stdout"); }

std::string DevServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

// Clears the port first, so `isRunning()` turns false even when there is no child to end.
void DevServer::stop() {
    port_ = 0;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // 0 means the child still runs; its pid (now reaped) or -1 ends the loop.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            // Blocks, so that the killed child is reaped and leaves no zombie.
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

// The connection goes to `address()` whatever `host` says; `host` only sets the Host header, and
// an empty one leaves libcurl's default. Any method but "POST" is sent as GET.
DevServer::Reply DevServer::request(const std::string& method, const std::string& host, const std::string& path,
                                    const std::string& body, const std::vector<std::string>& headers) const {
    Reply reply;
    if (!isRunning()) {
        reply.error = "the server is not running";
        return reply;
    }
    CURL* curl = curl_easy_init();
    // Adds the leading slash when it is missing, so "qr/login" and "/qr/login" reach the same
    // path.
    const std::string url = "http://" + address() + (path.empty() || path.front() != '/' ? "/" : "") + path;
    curl_slist* list = nullptr;
    if (!host.empty()) list = curl_slist_append(list, ("Host: " + host).c_str());
    for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Keeps libcurl from using signals for timeouts, which could disturb a test program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy overrides proxy variables in the environment, which could otherwise draw
    // local requests away.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size must be set before `CURLOPT_COPYPOSTFIELDS`, which copies that many bytes;
        // without it the body would end at its first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // HTTP errors such as 404 still count as `CURLE_OK` and keep their status; only a failed
    // transfer gives 0 with `error` set.
    reply.status = code == CURLE_OK ? static_cast<int>(status) : 0;
    if (code != CURLE_OK) reply.error = curl_easy_strerror(code);
    // libcurl doesn't copy the header list, so it has to live until the transfer is over.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
}

DevServer::Reply DevServer::call(const std::string& host, const std::string& path,
                                 const nlohmann::json& params) const {
    const std::string sealed = seal(params, settings().value("desKey", std::string()));
    std::string encoded;
    // Base64 holds '+', '/' and '=', which have meanings in a form body: a bare '+' would be read
    // as a space. It goes out as "%2B", three characters plus the NUL that fills `hex`.
    for (unsigned char c : sealed) {
        if (std::isalnum(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return request("POST", host, path, "d=" + encoded, {"Content-Type: application/x-www-form-urlencoded"});
}

nlohmann::json DevServer::log() const {
    const Reply reply = request("GET", "", "/__log");
    // Parses without exceptions, so a failed request or a broken body ends as an empty array.
    nlohmann::json value = nlohmann::json::parse(reply.body, nullptr, false);
    return value.is_array() ? value : nlohmann::json::array();
}

std::vector<nlohmann::json> DevServer::requestsOf(const std::string& path) const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& entry : log()) {
        if (entry.value("path", std::string()) == path) found.push_back(entry);
    }
    return found;
}

bool DevServer::useVariants(const std::vector<std::string>& names) const {
    return request("POST", "", "/__variants", nlohmann::json{{"names", names}}.dump(),
                   {"Content-Type: application/json"})
               .status == 200;
}

bool DevServer::control(const nlohmann::json& rule) const {
    return request("POST", "", "/__control", rule.dump(), {"Content-Type: application/json"}).status == 200;
}

std::vector<nlohmann::json> DevServer::held() const {
    const nlohmann::json value = nlohmann::json::parse(request("GET", "", "/__held").body, nullptr, false);
    std::vector<nlohmann::json> found;
    if (value.is_object() && value.contains("held") && value["held"].is_array()) {
        for (const nlohmann::json& entry : value["held"]) found.push_back(entry);
    }
    return found;
}

// The test is for presence, not value: an id of 0 is sent as {"id": 0}, and only a missing id
// sends {}.
bool DevServer::release(std::optional<long long> id) const {
    const nlohmann::json body = id ? nlohmann::json{{"id", *id}} : nlohmann::json::object();
    return request("POST", "", "/__release", body.dump(), {"Content-Type: application/json"}).status == 200;
}

void DevServer::reset() const { request("POST", "", "/__reset", "{}", {"Content-Type: application/json"}); }

// Reads the file afresh on each call, so edits show at once. A missing or malformed file gives an
// empty object.
nlohmann::json DevServer::settings() const {
    nlohmann::json value = nlohmann::json::parse(readText(root_ + "/settings.json"), nullptr, false);
    return value.is_object() ? value : nlohmann::json::object();
}

std::string DevServer::seal(const nlohmann::json& value, const std::string& keyString) {
    return sealText(value.dump(2), keyString);
}

// Padding is always added, so even empty text seals to one 16-byte block, or 24 base64 characters.
std::string DevServer::sealText(const std::string& text, const std::string& keyString) {
    bool ok = false;
    return base64(cipher(text, keyString, true, &ok));
}

nlohmann::json DevServer::open(const std::string& text, const std::string& keyString) {
    std::string bytes;
    if (!unbase64(text, bytes)) return nullptr;
    bool ok = false;
    const std::string plain = cipher(bytes, keyString, false, &ok);
    if (!ok) return nullptr;
    nlohmann::json value = nlohmann::json::parse(plain, nullptr, false);
    // Turns the parser's "discarded" marker into a plain null, the same answer as for the earlier
    // failures.
    return value.is_discarded() ? nlohmann::json() : value;
}

std::string DevServer::md5Hex(const std::string& bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xAF becomes "af". The unsigned type keeps both
    // indexes within 0 to 15.
    for (unsigned char c : digest(EVP_md5(), bytes)) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string DevServer::programOfThisBuild() {
    if (const char* env = std::getenv("ZT_DEVSERVER_PATH"); env && *env) return env;
    // Test programs are built in <build>/tests, the server in <build>.
    std::error_code ec;
    // Follows the link to the running test program; two parent steps turn /b/tests/unit into /b,
    // where the server is looked for.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "kwomb-devserver").string();
}

// Climbs from this source file's path as the compiler was given it:
// /src/tests/support/DevServer.cpp leads to /src/resources/devserver. A relative `__FILE__` gives
// a relative result, which then depends on the working directory.
std::string DevServer::rootOfThisSource() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "devserver")
        .string();
}
