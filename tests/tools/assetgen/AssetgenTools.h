#pragma once
// Running the generator (kwomb-assetgen) and the `sqlcipher` command line from
// tests, and small file helpers for them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace assetgentest {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs a shell command line and collects what it prints.
inline Outcome runCommand(const std::string& commandLine) {
    Outcome result;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string settingsKey() {
    std::ifstream in(ZT_SOURCE_DIR "/resources/devserver/settings.json");
    const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    return settings.is_object() && settings.contains("desKey") ? settings["desKey"].get<std::string>() : "";
}

// What the `sqlcipher` command line prints for `sql` on `file` opened with the
// key and the version-2 settings. The script goes through a file, so the key
// never appears on a command line.
inline Outcome sqlcipherQuery(const TempFolder& tmp, const std::filesystem::path& file, const std::string& key,
                              const std::string& sql) {
    std::string escaped;
    for (char c : key) escaped += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string script = tmp.at("script.sql");
    writeText(script,
              "PRAGMA key = '" + escaped +
                  "';\nPRAGMA kdf_iter = 4000;\nPRAGMA cipher_page_size = 1024;\nPRAGMA cipher_use_hmac = ON;\n" + sql +
                  "\n");
    Outcome r = runCommand("sqlcipher " + shellQuoted(file.string()) + " < " + shellQuoted(script));
    std::filesystem::remove(script);
    return r;
}

// The generator's commands.
inline Outcome generateDatabase(const std::string& settings, const std::string& sqlFolder, const std::string& out,
                                const std::string& manifest = {}) {
    std::string line = shellQuoted(ZT_ASSETGEN_PATH) + " database --settings " + shellQuoted(settings) + " --sql " +
                       shellQuoted(sqlFolder) + " --out " + shellQuoted(out);
    if (!manifest.empty()) line += " --art " + shellQuoted(manifest);
    return runCommand(line);
}

inline Outcome generateArt(const std::string& manifest, const std::string& out) {
    return runCommand(shellQuoted(ZT_ASSETGEN_PATH) + " art --manifest " + shellQuoted(manifest) + " --out " +
                      shellQuoted(out));
}

inline Outcome generateSheets(const std::string& manifest, const std::string& out) {
    return runCommand(shellQuoted(ZT_ASSETGEN_PATH) + " sheets --manifest " + shellQuoted(manifest) + " --out " +
                      shellQuoted(out));
}

// The file the content server serves for an image path: "card/i_1.png" -> "card/i_1-hd.png".
inline std::string servedPath(const std::string& path) {
    const std::size_t point = path.rfind('.');
    return point == std::string::npos ? path + "-hd" : path.substr(0, point) + "-hd" + path.substr(point);
}

}  // namespace assetgentest
