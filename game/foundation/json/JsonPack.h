#pragma once
// JSON packed into base64 text, without a cipher: how the user database keeps
// a fight script and a line-up in one text column. Packing writes the value as
// pretty-printed UTF-8 JSON and answers the base64 of those bytes; unpacking
// decodes the base64 (see Base64.h for its lenient rules) and parses what it
// gives. Bare JSON values (a number, a string) are accepted as the parser
// gives them. None of these throw.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

// Base64 of the pretty-printed JSON of a dictionary (any JSON value is written
// as it is; a null value is written as "null").
std::string encodeDictWithJSON(const nlohmann::json& dict);
// The same for an array.
std::string encodeArrayWithJSON(const nlohmann::json& array);

// The value that the base64 text holds: normally an object, but whatever the
// parser reads is answered as it is. A text that decodes to nothing or to bytes
// that are not JSON answers a null value (is_null()).
nlohmann::json decodeDictWithJSON(std::string_view base64);
// The same for an array.
nlohmann::json decodeArrayWithJSON(std::string_view base64);

// The pretty-printed UTF-8 JSON text of a value (two-space indent, one member
// per line) that the envelope and the packing above write. Text that is not
// valid UTF-8 is written with U+FFFD in place of the bad bytes.
std::string ztPrettyJSON(const nlohmann::json& value);
// How deep arrays and objects may nest in parsed text (the outermost one is
// level 1). Copying, comparing and printing a value recurse once per level, so
// a reply nested thousands deep (a few bytes a level) would overflow the
// stack in whatever reads it next. The game's replies and packed records nest
// a handful of levels (reply, payload, list, entry, a list inside it); 64
// leaves ample room above that and costs a few kilobytes of stack at most.
inline constexpr int kZtJsonMaxDepth = 64;

// Parses UTF-8 JSON text; a null value (is_null()) when the text is not JSON
// or nests deeper than kZtJsonMaxDepth. A text "null" also answers null:
// callers treat all three as "nothing". Every text from outside (replies, the
// payloads they carry, packed records) is parsed here.
nlohmann::json ztParseJSON(std::string_view text);
