/*
 * Turns a button string into its label and code by scanning one small table, and parses codes back
 * into integers.
 */
#include "game/cards/FilterCode.h"

#include <array>

namespace {

struct Row {
    std::string_view button;
    const char* label;
    const char* code;
};

// The default row must stay first: filterChoice falls back to it for unknown strings.
constexpr std::array<Row, 7> kChoices = {{
    {"default", "默认", "0"},
    {"white", "白色", "1"},
    {"green", "绿色", "2"},
    {"blue", "蓝色", "3"},
    {"purple", "紫色", "4"},
    {"time", "时间", "5"},
    {"orange", "橙色", "5"},
}};

}  // namespace

FilterChoice filterChoice(std::string_view button) {
    for (const Row& row : kChoices) {
        if (row.button == button) return {row.label, row.code};
    }
    return {kChoices[0].label, kChoices[0].code};
}

int filterCodeValue(std::string_view code) {
    // Nine digits give at most 999999999, which fits a 32-bit int.
    if (code.empty() || code.size() > 9) return 0;
    int value = 0;
    for (char c : code) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}
