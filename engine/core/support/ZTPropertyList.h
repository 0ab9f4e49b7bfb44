#pragma once
// The engine's reading of property lists: sprite sheets, animation lists,
// character maps, particle files and the file lookup's renaming list are
// dictionaries read from XML or binary property lists (platform/plist, which
// checks sizes and nesting before anything is parsed) into JSON values, and
// their entries are read leniently, the way the files' writers expect: a
// number may come as a number or as its text, a rectangle as the text
// "{{x,y},{w,h}}".
//
// None of these throw, whatever the value's type; a value of the wrong type
// reads as 0, NO, nothing or the zero rectangle.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math/ZTGeometry.h"

// The dictionary of the property list at `fullPath`, or a null value when the
// file is missing, is not a property list within the reader's limits, or does
// not hold a dictionary at its root.
nlohmann::json ztDictionaryWithContentsOfFile(const std::string& fullPath);

// The entry `key` of a dictionary, or a null value when `dict` is not a
// dictionary or lacks the key.
const nlohmann::json& ztPlistEntry(const nlohmann::json& dict, std::string_view key);

// intValue: integers as they are and reals truncated (both held within the
// int range, NaN 0), texts by their leading digits (ztIntValue), true 1.
int ztPlistInt(const nlohmann::json& value);
// floatValue: numbers as single-precision floats, texts by their leading
// decimal number ("  -1.5e2px" reads -150; no "inf" or "nan"), true 1.
// Numbers beyond the float range read as infinities.
float ztPlistFloat(const nlohmann::json& value);
// boolValue: true and false; numbers other than 0; texts that start (after
// blanks) with Y, y, T or t, or with a number whose digits are not all 0.
bool ztPlistBool(const nlohmann::json& value);
// A text value, or nothing for any other type.
std::optional<std::string> ztPlistString(const nlohmann::json& value);

// The leading decimal number of a text, as floatValue reads it; 0 when there is none.
float ztFloatValue(std::string_view text);

// The texts "{x,y}", "{w,h}" and "{{x,y},{w,h}}": the numbers are read in
// order wherever they stand between the braces; missing ones are 0, so a text
// of another shape reads as zero.
CGPoint ztPointFromString(std::string_view text);
CGSize ztSizeFromString(std::string_view text);
CGRect ztRectFromString(std::string_view text);
// The same from a value; anything but a text reads as zero.
CGPoint ztPlistPoint(const nlohmann::json& value);
CGSize ztPlistSize(const nlohmann::json& value);
CGRect ztPlistRect(const nlohmann::json& value);

// The path of a file that a property list names beside itself ("Atlas.png"
// of "ui/Name.plist" is "ui/Atlas.png"; of "Name.plist", "Atlas.png").
// Lists may come with downloaded resources, so a name that leaves the list's
// folder (an absolute path, a ".." component) or is empty gives nothing.
std::optional<std::string> ztPathBesidePlist(const std::string& plist, const std::string& name);
