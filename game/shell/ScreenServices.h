#pragma once
// ScreenServices: what the screens ask of the game around them (card art, the
// announcement page, the news notifiers, the tutorial, the bars, the button
// sound), as one set that the client installs once at start
// (GameScreenServices) and a test replaces by a RecordingScreenServices. A
// screen reaches them through ScreenServices::shared(), so it can be built and
// tested alone; a new service is a new pure member, which every installed set
// must then provide.
//
// Nothing installed is a programming error: shared() raises a ZTException that
// names the fix rather than letting a screen silently do without.
//
// Main thread only.

#include <string>
#include <vector>

class ZTLayer;
class ZTNode;
class ZTScene;

class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    // The installed set; raises NSInternalInconsistencyException when none is.
    static ScreenServices& shared();
    // Installs a set (not owned: it must outlive every later call); null
    // uninstalls it.
    static void install(ScreenServices* services);
    static bool installed();

    // ---- Card art
    // The art node of a card: the image at a relative path, checked with its
    // MD5, of an art type (2: small card). Answers an autoreleased node.
    virtual ZTNode* cardArt(const std::string& path, const std::string& md5, int type) = 0;

    // ---- Notices and notifiers
    // Shows the announcement page on the layer (the root scene's).
    virtual void showNotice(ZTLayer* layer) = 0;
    // Makes the home news notifier for `count` new messages, adds it to the
    // layer (the root scene's) and answers it (null: none was made).
    virtual ZTNode* showNewsNotifier(ZTLayer* layer, int count) = 0;
    // Takes away a notifier that showNewsNotifier made.
    virtual void closeNewsNotifier(ZTNode* notifier) = 0;

    // ---- Tutorial
    // A screen reports that the step a lesson waited for is done, so that
    // the next lesson starts (on the root scene's layer, or on the layer
    // given: a screen of a scene of its own).
    virtual void checkTutorial() = 0;
    virtual void checkTutorialOn(ZTNode* layer) = 0;
    // The request a waiting lesson waits on failed: the step before it comes again.
    virtual void tutorialStepFailed() = 0;

    // ---- The bars and the sound of a switch
    // Attaches the bottom bar, then the top bar, to the root scene's layer
    // (each at its own z order: bottom 20, top 10).
    virtual void loadBars(ZTLayer* root) = 0;
    // Hides (or shows again) the top bar's info strip.
    virtual void hideInfoBar(bool hidden) = 0;
    // Closes both bars: the next root scene builds them anew from the player row.
    virtual void closeBars() = 0;
    // The button sound of a screen switch.
    virtual void clickSound() = 0;

    // ---- Whole scenes a screen hands over to without knowing their class
    // A new battle scene for the coming fight (autoreleased): the single
    // battle, or (multiStage) the three-stage one of game modes 1 to 3.
    virtual ZTScene* battleScene(bool multiStage) = 0;
    // A new root scene (autoreleased) that shows KWUC defaultLayer with the
    // bars built anew.
    virtual ZTScene* rootScene() = 0;

    // ---- The sprite memory policy
    // Drops the sprite sheets and animations of every screen but the battle
    // scene (a battle about to start) or the result screens (one starting).
    enum class KeptArt { Fight, FightEnd };
    virtual void releaseOtherArt(KeptArt kept) = 0;
};

// Keeps what it is asked, in order, one line per call ("cardArt card/a.png
// 1f2e 2", "showNotice", "newsNotifier 3", "closeNewsNotifier", "checkTutorial"
// (either form), "tutorialStepFailed",
// "loadBars", "hideInfoBar on", "hideInfoBar off", "closeBars", "clickSound",
// "battleScene single", "battleScene multi", "rootScene", "releaseOtherArt
// fight", "releaseOtherArt fightEnd"); the scenes it answers are empty.
// Card art is the art type's loading frame, as the art cache shows it before
// the picture is in; a news notifier is an empty node added to the layer. A
// test overrides a member where it needs more.
class RecordingScreenServices : public ScreenServices {
public:
    ZTNode* cardArt(const std::string& path, const std::string& md5, int type) override;
    void showNotice(ZTLayer* layer) override;
    ZTNode* showNewsNotifier(ZTLayer* layer, int count) override;
    void closeNewsNotifier(ZTNode* notifier) override;
    void checkTutorial() override;
    void checkTutorialOn(ZTNode* layer) override;
    void tutorialStepFailed() override;
    void loadBars(ZTLayer* root) override;
    void hideInfoBar(bool hidden) override;
    void closeBars() override;
    void clickSound() override;
    ZTScene* battleScene(bool multiStage) override;
    ZTScene* rootScene() override;
    void releaseOtherArt(KeptArt kept) override;

    const std::vector<std::string>& calls() const { return calls_; }
    // The calls that start with the prefix, in order.
    std::vector<std::string> callsOf(const std::string& prefix) const;
    void clear() { calls_.clear(); }
    // The layers the notice and the notifiers were shown on (not retained:
    // compare, do not dereference).
    const std::vector<ZTLayer*>& layers() const { return layers_; }

protected:
    void record(std::string call) { calls_.push_back(std::move(call)); }

private:
    std::vector<std::string> calls_;
    std::vector<ZTLayer*> layers_;
};

// Installs a set for the length of a scope (a test's fixture) and puts the
// one before back when it goes.
class ScopedScreenServices {
public:
    explicit ScopedScreenServices(ScreenServices* services);
    ~ScopedScreenServices();
    ScopedScreenServices(const ScopedScreenServices&) = delete;
    ScopedScreenServices& operator=(const ScopedScreenServices&) = delete;

private:
    ScreenServices* before_;
};
