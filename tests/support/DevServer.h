#pragma once
// Starts the stand-in server (kwomb-devserver) for a test on 127.0.0.1 with a
// port of its own choice, waits until it listens, and stops it when the
// object goes. Also talks to it directly (a plain synchronous libcurl call
// that sets the Host header), reads its request log, sets its failure rules,
// and carries a test-side copy of the envelope (written apart from the game's
// and the server's code, so that each is checked against a third).
//
//   DevServer server;                       // the built program, the source tree's fixtures
//   ASSERT_TRUE(server.isRunning());
//   client.setHostMap({{"*", server.address()}});
//   server.control({{"path", "qr/login"}, {"mode", "sys0001"}});
//   ... server.log() ...

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class DevServer {
public:
    struct Reply {
        int status = 0;  // 0: no reply (see error)
        std::string body;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string error;
    };

    // The program and fixture folder of this build (see defaultProgram, defaultRoot).
    DevServer() : DevServer(defaultProgram(), defaultRoot()) {}
    // Fails the running test (and isRunning() is false) when the server does
    // not listen within 10 s. Extra content folders are served on the content
    // host; extra arguments go to the program as they are (with "--tls-cert"
    // and "--tls-key" it speaks https, and the calls below, plain http, do not reach it).
    DevServer(std::string program, std::string root, std::vector<std::string> contentFolders = {},
              std::vector<std::string> arguments = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    // "127.0.0.1:PORT", the value of a client's host map.
    std::string address() const;
    // What the server printed on stdout so far.
    std::string output() const;
    // Stops it now (SIGTERM, then SIGKILL after 5 s). Safe to call twice.
    void stop();

    // One request on the host: "GET" or "POST" (the body as it stands).
    Reply request(const std::string& method, const std::string& host, const std::string& path,
                  const std::string& body = {}, const std::vector<std::string>& headers = {}) const;
    // A POST of the form field "d" holding the sealed parameters.
    Reply call(const std::string& host, const std::string& path, const nlohmann::json& params) const;
    // The request log (an array) and the control endpoints.
    nlohmann::json log() const;
    // The logged requests of one path, in order.
    std::vector<nlohmann::json> requestsOf(const std::string& path) const;
    bool control(const nlohmann::json& rule) const;
    void reset() const;
    // The requests held for a release by a rule with "hold" ({"id", "host",
    // "path"}), in the order they came; release lets one (or all) go on.
    std::vector<nlohmann::json> held() const;
    bool release(std::optional<long long> id = std::nullopt) const;
    // Turns fixture variants on (none: the plain fixtures); false when refused.
    bool useVariants(const std::vector<std::string>& names) const;

    // The settings file the server reads (settings.json of the root).
    nlohmann::json settings() const;
    const std::string& root() const { return root_; }

    // The test side of the envelope: base64(AES-256-CBC, zero IV, PKCS#7,
    // key SHA-256(keyString)) of the JSON text; open answers null when any step fails.
    static std::string seal(const nlohmann::json& value, const std::string& keyString);
    // The same for a text as it stands (for texts no JSON value can hold).
    static std::string sealText(const std::string& text, const std::string& keyString);
    static nlohmann::json open(const std::string& text, const std::string& keyString);
    static std::string md5Hex(const std::string& bytes);

    // ZT_DEVSERVER_PATH where the test program defines it, else
    // $ZT_DEVSERVER_PATH, else kwomb-devserver of the build folder that holds
    // the test program.
    static std::string defaultProgram() {
#ifdef ZT_DEVSERVER_PATH
        return ZT_DEVSERVER_PATH;
#else
        return programOfThisBuild();
#endif
    }
    // resources/devserver of the source tree.
    static std::string defaultRoot() {
#ifdef ZT_SOURCE_DIR
        return ZT_SOURCE_DIR "/resources/devserver";
#else
        return rootOfThisSource();
#endif
    }

private:
    static std::string programOfThisBuild();
    static std::string rootOfThisSource();

    std::string root_;
    std::string folder_;  // holds the server's stdout and stderr
    pid_t pid_ = -1;
    int port_ = 0;
};
