#pragma once
// The game's build settings, read once at start from one JSON file: the key
// string and the signature salt shared with the game server, the servers'
// domains and addresses, the channel code, the database file names, the client
// version, the account placeholders, the largest reply a game call accepts,
// and a host-to-address map that points server names at another machine
// (tests and the stand-in server point every name at 127.0.0.1).
//
// The file (members absent from it keep the defaults below; others are ignored):
//   {"desKey": "8 chars", "userKey": "8 chars", "scheme": "http",
//    "gameDomain": "game.example.test", "contentHost": "content.example.test",
//    "accountHost": "account.example.test", "channel": "qrkw",
//    "dbName": "kwomb.db", "userDbName": "user.db", "clientVersion": "1.0.0",
//    "localPassword": "...", "placeholderEmail": "guest@example.test",
//    "emailDomain": "auto.example.test", "maxReplyBytes": 4194304,
//    "kitAppId": "...", "kitAppKey": "8 chars", "kitMerchantId": "...",
//    "kitServerId": "...", "urlScheme": "qr-com.vorlane.kwomb-qr",
//    "analyticsKey": "24 hex digits",
//    "hosts": {"*.example.test": "127.0.0.1:8080"}}
// The stand-in server reads the same file (resources/devserver/settings.json).
//
// desKey, userKey, kitAppKey and localPassword are secrets: nothing here
// prints them, and no caller may.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct Settings {
    std::string desKey;  // the key string: cipher key (through SHA-256) and database passphrase
    std::string userKey;  // the reply-signature salt
    std::string gameDomain = "kwomb.test";  // zones are "<f_ip>.<gameDomain>"
    std::string contentHost;  // the host of content files (databases, art)
    std::string accountHost;  // the host of the channel account service
    std::string scheme = "http";
    std::string channel = "qrkw";  // the channel code: subdomain of the start-up calls
    std::string dbName = "kwomb.db";
    std::string userDbName = "user.db";
    std::string clientVersion = "1.0.0";
    std::string localPassword;  // the fixed local password of channel accounts
    std::string placeholderEmail;  // the e-mail of automatically registered accounts
    std::string emailDomain;  // "<uid>@<uid>.<emailDomain>" is a generated address
    // The channel kit's settings (passed to it once) and the application's
    // return URL scheme, through which the payment application comes back.
    std::string kitAppId;
    std::string kitAppKey;
    std::string kitMerchantId;
    std::string kitServerId;
    std::string urlScheme = "qr-com.vorlane.kwomb-qr";
    std::string analyticsKey;  // the analytics kit's application key
    // The cap on a game call's reply body, in bytes, once inflated and once
    // decoded to text (the HTTP client's body cap); downloads are not capped.
    // The game's replies are tens of kilobytes; a few megabytes leave room and
    // keep a compressed bomb from taking the memory.
    std::uint64_t maxReplyBytes = 4 * 1024 * 1024;
    // Host name, "*.domain" or "*" -> "address:port" (the HTTP client's host map).
    std::map<std::string, std::string> hosts;

    // Reads a settings file. Answers nothing, and says why in *error (without
    // any value of the file), when the file cannot be read, is not a JSON
    // object, or has a member of the wrong type (maxReplyBytes: a whole number
    // from 1 up).
    static std::optional<Settings> loadFile(const std::string& path, std::string* error = nullptr);
    // The same from the text of a settings file.
    static std::optional<Settings> fromText(const std::string& text, std::string* error = nullptr);

    // The process's settings: defaults until set at start-up (or by a test).
    static const Settings& shared();
    static void setShared(Settings settings);
};
