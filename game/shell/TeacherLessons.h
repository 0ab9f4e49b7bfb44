#pragma once
// The tutorial's lessons as data: for the welcome (number 0) and each of the
// 50 lessons, the screen it runs on, its text, where the speaker panel goes,
// where the arrow points and the highlighted rectangle. Teacher runs them
// (Teacher.h); screens report the steps that end them.
//
// Points are given from the screen centre as Helper::cp(x, y, ox, oy) takes
// them: on the 4-inch screen a point off the centre line moves 45 points
// further out vertically and then by (ox, oy).

#include <array>
#include <string>

struct TeacherPoint {
    float x = 0;
    float y = 0;
    float ox = 0;
    float oy = 0;
};

// What a lesson does with the speaker panel.
enum class TeacherPanel {
    Hidden,      // the panel hidden (and no text)
    Guide,       // the panel shown at the point, the guide speaking as before
    Moved,       // the panel moved to the point, shown or hidden as it was
    King,        // the panel shown at the point, the king speaking
    GuideAgain,  // the panel shown at the point, the guide speaking again
    Wait,        // the whole overlay hidden; every touch swallowed until the screen reports
    ShownGuide,  // after a wait: the overlay shown again, the panel at the point
    ShownHidden  // after a wait: the overlay shown again, the panel hidden
};

struct TeacherLesson {
    int number = 0;
    // The runningLayer name the lesson needs; null: any screen.
    const char* screen = nullptr;
    // Null: the lesson sets no text. "%@" is filled from `fills`, in order:
    // 'n' the player's nick, 'b' the camp's boss, 'k' the camp's king.
    const char* text = nullptr;
    const char* fills = "";
    TeacherPanel panel = TeacherPanel::Hidden;
    TeacherPoint panelAt{};
    // Waiting lessons leave the arrow and the rectangle as they were.
    bool hasArrow = true;
    TeacherPoint arrow{};
    float scaleX = 1;
    float scaleY = 1;
    TeacherPoint rect{};
    // The last lesson: arrow and rectangle hidden, the end 5 s later.
    bool last = false;
};

inline constexpr int kTeacherLessonCount = 50;

// The welcome (index 0) and the lessons 1 to 50 (index = number).
const std::array<TeacherLesson, kTeacherLessonCount + 1>& teacherLessons();

// The lesson's text with its "%@" filled in, "" when it has none.
std::string teacherLessonText(const TeacherLesson& lesson, const std::string& nick, const std::string& boss,
                              const std::string& king);
