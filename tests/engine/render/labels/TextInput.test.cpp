/*
 * Drives a text input with taps, keys and frames and compares the places its text lives in:
 * getText(), the hidden native field, and the label, which may also show a caret, bullets or the
 * placeholder. field() builds an input in the scene, open() taps it, and type() and backspace()
 * script a key at the current clock time and step a frame to deliver it. Those frames move the
 * caret's blinking on too, so tests that depend on the caret wait for showingTicker(), and others
 * strip it with shown().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/gl/ZTTextField.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/labels/ZTTextInput.h"
#include "tests/engine/render/SceneFixture.h"

namespace {

// n counts copies, not bytes: a bullet takes three bytes in UTF-8, so five of them make a string
// of 15 bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kBullet = "\u25CF";

// Records the editor closing.
class InputWatcher : public ZTObject, public ZTTextInputDelegate {
    ZT_CLASS(InputWatcher)

public:
    void textFieldDidReturn(ZTTextInput*) override { ++returns; }
    int returns = 0;

protected:
    ~InputWatcher() override = default;
};

class TextInputTest : public SceneTest {
protected:
    // A field over a 200 x 40 background at (160, 300) in the scene.
    ZTTextInput* field(int type = 0, std::uint32_t maxLength = 0, bool password = false) {
        // The scene holds both nodes and the caller gets a plain pointer, which is not to be used
        // once the input has been removed and let go. A maxLength of 0 means no maximum.
        ZTSprite* background = ZTSprite::spriteWithTexture(nullptr);
        background->setTextureRect(CGRectMake(0, 0, 200, 40));
        background->setPosition(kCentre);
        scene_->addChild(background);
        ZTTextInput* input =
            ZTTextInput::textFieldWithSprite(background, "Nickname", CGSizeMake(200, 40), "Helvetica", 20, type);
        input->setMaxLength(maxLength);
        input->setPassword(password);
        input->setHoldColor(kHold);
        input->setRealColor(kReal);
        scene_->addChild(input);
        return input;
    }
    // Opens the field with a tap on its background.
    void open(ZTTextInput* input) {
        tap(kCentre);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(input->textField()->isFirstResponder());
    }
    // Keys, each delivered by a frame of its own.
    void type(const std::string& text) {
        script_.typeText(clock_.now(), text);
        stepFrames(1);
    }
    void backspace() {
        script_.deleteBackward(clock_.now());
        stepFrames(1);
    }
    // The label's text without a caret.
    static std::string shown(ZTTextInput* input) {
        std::string s = input->label()->string();
        // The caret is a real '|' at the end of the label's string. It is taken off only while the
        // caret shows, so a '|' that was typed stays when the caret is hidden.
        if (input->showingTicker() && !s.empty() && s.back() == '|') s.pop_back();
        return s;
    }

    // This is where open() taps. The points (160, 60) and (20, 20) used below lie well off the
    // background and serve as touches outside.
    static constexpr CGPoint kCentre{160, 300};
    // The two colours differ so that the label's colour tells whether it shows the placeholder or
    // entered text.
    static constexpr ztColor3B kHold{150, 150, 150};
    static constexpr ztColor3B kReal{20, 20, 200};
};

TEST_F(TextInputTest, AnEditPastTheCountedMaximumIsRefusedWhole) {
    struct Case {
        const char* what;
        std::uint32_t maxLength;
        std::vector<std::string> keys;
        std::string text;
    };
    // An ideograph counts 2 and a letter 1. With a maximum of 3, "你" makes 2 and "好" would make 4,
    // so the second is refused. With a maximum of 4, "ab" makes 2, "cdef" would make 6 and is
    // refused whole instead of being cut to "cd", the next "cd" makes 4, and "e" would make 5.
    const Case cases[] = {
        {"two ideographs, one at a time, max 3", 3, {"你", "好"}, "你"},
        {"two ideographs at once, max 3", 3, {"你好"}, ""},
        {"12 letters, max 12", 12, {"abcdefghijkl"}, "abcdefghijkl"},
        {"7 ideographs, max 12", 12, {"一二三四五六七"}, ""},
        {"6 ideographs, max 12", 12, {"一二三四五六"}, "一二三四五六"},
        {"letters past the maximum", 4, {"ab", "cdef", "cd", "e"}, "abcd"},
        {"no maximum", 0, {repeat("x", 150)}, repeat("x", 150)},
    };
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(kind));
            ZTTextInput* input = field(kind, c.maxLength);
            open(input);
            for (const std::string& key : c.keys) type(key);
            EXPECT_EQ(input->getText(), c.text);
            // A refused edit must not stay behind in the native field either, or the two texts
            // would drift apart from the next key on.
            EXPECT_EQ(input->textField()->text(), c.text);
            EXPECT_EQ(shown(input), c.text);
            input->removeFromParent();
        }
    }
}

TEST_F(TextInputTest, PasswordsShowOneBulletPerCountedCharacter) {
    struct Case {
        std::vector<std::string> keys;
        std::uint32_t bullets;
    };
    // Bullets follow the counted length: four letters and one ideograph give 4 + 2 = 6.
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, 5},
        {{"abcd", "你"}, 6},
        // No fixed limit of bullets.
        {{repeat("p", 120)}, 120},
    };
    for (const Case& c : cases) {
        // The row with 120 bullets runs without a maximum, as 16 would refuse its text.
        ZTTextInput* input = field(1, c.bullets > 16 ? 0 : 16, true);
        open(input);
        for (const std::string& key : c.keys) type(key);
        EXPECT_EQ(shown(input), repeat(kBullet, int(c.bullets)));
        input->removeFromParent();
    }

    // setText counts code units: five ideographs give five bullets.
    ZTTextInput* input = field(1, 16, true);
    // Typed, the same five would count 10. The field is never opened here, so there is no caret
    // and the label's string can be compared as it is.
    input->setText("一二三四五");
    EXPECT_EQ(input->label()->string(), repeat(kBullet, 5));
    EXPECT_EQ(input->getText(), "一二三四五");
}

TEST_F(TextInputTest, TheCaretBlinksEveryHalfSecondAndRestsAfterAnEdit) {
    ZTTextInput* input = field();
    open(input);
    // The frames at which the caret appears or goes.
    std::vector<int> flips;
    bool showing = input->showingTicker();
    for (int frame = 1; frame <= 150; ++frame) {
        stepFrames(1);
        if (input->showingTicker() != showing) {
            showing = input->showingTicker();
            flips.push_back(frame);
        }
        // With no text entered, the label must read exactly "|" while the caret shows and
        // something else while it doesn't.
        EXPECT_EQ(showing, input->label()->string() == "|") << "frame " << frame;
    }
    // 150 frames hold five steps of 30 frames. Only the gaps between the flips are compared, not
    // the frame of the first one, since opening the field has already used some frames.
    ASSERT_EQ(flips.size(), 5u);
    for (std::size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i] - flips[i - 1], 30);

    // An edit: the caret goes and stays away for one step.
    while (!input->showingTicker()) stepFrames(1);
    type("a");
    EXPECT_EQ(input->label()->string(), "a");
    int framesWithout = 0;
    while (!input->showingTicker()) {
        stepFrames(1);
        ++framesWithout;
    }
    // A plain toggle at the next blink would bring the caret back within 30 frames; more than 30
    // shows that it sat one out.
    EXPECT_GT(framesWithout, 30);
    EXPECT_EQ(input->label()->string(), "a|");
}

TEST_F(TextInputTest, DeletingTheLastCharacterWaitsForTheCaretToHide) {
    ZTTextInput* input = field();
    open(input);
    type("a");
    while (!input->showingTicker()) stepFrames(1);
    // The refused key still hides the caret, and that lets the same key succeed a frame later.
    backspace();
    EXPECT_EQ(input->getText(), "a") << "refused while the caret shows";
    EXPECT_FALSE(input->showingTicker());
    backspace();
    EXPECT_EQ(input->getText(), "");
    EXPECT_EQ(input->textField()->text(), "");
}

TEST_F(TextInputTest, ThePlaceholderShowsInItsColourWhileEmptyAndClosed) {
    // The test keeps the watcher alive itself. Its counter rises once for each way of closing: to
    // 1 by the touch outside, to 2 by the Done key.
    Ref<InputWatcher> watcher = ztMake<InputWatcher>();
    ZTTextInput* input = field();
    input->setDelegate(watcher.get());
    EXPECT_EQ(input->label()->string(), "Nickname");
    EXPECT_EQ(input->label()->color(), kHold);

    open(input);
    EXPECT_EQ(shown(input), "");
    EXPECT_EQ(input->label()->color(), kReal);

    // A touch outside closes the keyboard; the empty field shows its placeholder again.
    tap(CGPointMake(160, 60));
    EXPECT_FALSE(input->textField()->isFirstResponder());
    EXPECT_EQ(view_->firstResponder(), nullptr);
    EXPECT_EQ(input->label()->string(), "Nickname");
    EXPECT_EQ(input->label()->color(), kHold);
    EXPECT_EQ(watcher->returns, 1);

    // The Done key closes too, keeping the text.
    open(input);
    type("Lin");
    script_.pressReturn(clock_.now());
    stepFrames(1);
    EXPECT_FALSE(input->textField()->isFirstResponder());
    EXPECT_EQ(input->label()->string(), "Lin");
    EXPECT_EQ(watcher->returns, 2);
}

TEST_F(TextInputTest, ReopeningWhileTheCaretShowsLeavesTheCaretOutOfTheText) {
    ZTTextInput* input = field();
    open(input);
    type("ab");
    while (!input->showingTicker()) stepFrames(1);
    // The label reads "ab|" at this moment. The second tap must not take that string over as the
    // text.
    tap(kCentre);
    EXPECT_EQ(input->getText(), "ab");
    EXPECT_EQ(input->textField()->text(), "ab");
}

TEST_F(TextInputTest, ACompositionShowsUntilItIsCommitted) {
    ZTTextInput* input = field(0, 3);
    open(input);
    script_.composeText(clock_.now(), "ni");
    stepFrames(1);
    EXPECT_EQ(shown(input), "ni");
    script_.typeText(clock_.now(), "你");
    stepFrames(1);
    EXPECT_EQ(input->getText(), "你");
    EXPECT_EQ(shown(input), "你");
    // A commit past the maximum drops the composition.
    script_.composeText(clock_.now(), "hao");
    stepFrames(1);
    // "你" counts 2 and "好" would bring it to 4, over the maximum of 3. Neither the commit nor the
    // composed letters may remain in the field.
    script_.typeText(clock_.now(), "好");
    stepFrames(1);
    EXPECT_EQ(input->getText(), "你");
    EXPECT_EQ(input->textField()->text(), "你");
}

TEST_F(TextInputTest, SetClickedOpensFromAnywhereAndFalseCloses) {
    ZTTextInput* input = field();
    input->setClicked(true);
    // This point is off the background; the tap opens the field only because setClicked(true) came
    // first.
    tap(CGPointMake(20, 20));
    EXPECT_TRUE(input->textField()->isFirstResponder());
    input->setClicked(false);
    EXPECT_FALSE(input->textField()->isFirstResponder());
    EXPECT_EQ(input->label()->string(), "Nickname");

    input->setIsEnabled(false);
    tap(kCentre);
    EXPECT_FALSE(input->textField()->isFirstResponder());
}

TEST_F(TextInputTest, TheHiddenFieldGoesWithItsNode) {
    ZTTextInput* input = field();
    open(input);
    ZTWeak<ZTTextField> hidden(input->textField());
    ASSERT_EQ(view_->subviews().size(), 1u);
    input->removeFromParent();  // leaves the scene (closing) and is let go
    // The pools may still hold references to the removed input. Until they are drained, the weak
    // pointer could find the field alive.
    ZTPoolManager::current().drainAll();
    EXPECT_TRUE(view_->subviews().empty());
    EXPECT_EQ(view_->firstResponder(), nullptr);
    EXPECT_FALSE(hidden) << "the field is released with its node";
    // Keys without a field go nowhere.
    type("x");
}

TEST_F(TextInputTest, CountedLengthTakesIdeographsTwice) {
    struct Case {
        const char* text;
        std::uint32_t length;
    };
    // The double count ends at U+9FA5: U+9FA6 counts 1, which makes 3 for the pair. Kana count 1
    // each, and the emoji counts 2, as many as its UTF-16 code units.
    for (const Case& c : {Case{"", 0}, Case{"abc", 3}, Case{"你好", 4}, Case{"a你", 3}, Case{"\u9FA5\u9FA6", 3},
                          Case{"😀", 2}, Case{"にほん", 3}}) {
        EXPECT_EQ(ZTTextInput::lenghtWithString(c.text), c.length) << c.text;
    }
}

}  // namespace
