#pragma once
// FilterCode: the sort or colour choice of a list screen, as the sort pop-up
// hands it on. The pop-up's buttons are named by their strings ("default",
// "white", "green", "blue", "purple", "time", "orange"); each maps to the
// label text the tab bar shows and to the decimal code the list screen sends
// back as "type". "time" (card lists) and "orange" (bag lists) share the code
// "5"; any other string maps like "default".

#include <string>
#include <string_view>

struct FilterChoice {
    std::string label;  // the tab bar's text, e.g. "白色"
    std::string code;   // the FilterCode, e.g. "1"
};

// The label and code of a button string.
FilterChoice filterChoice(std::string_view button);

// The integer a FilterCode stands for (the list screen's filterType); 0 for
// text that is no whole decimal number of at most 9 digits.
int filterCodeValue(std::string_view code);
