#pragma once
// What the ink window needs from the platform, each behind a small interface so that the
// window's logic runs in tests against doubles.
#include <memory>
#include <string>

class TProgramProfileList;

// Which word lists a recognition is steered by.
enum class TRecognitionMode {
    Commands, // the words the program can run, then common words
    Text,     // common words only: nothing is pulled toward a command word
};

// The ink collected on the window's writing area and its recognition. Every call may
// throw; the window decides which failures it swallows.
class IInkPad {
public:
    virtual ~IInkPad() = default;
    // The number of handwriting recognizers that can run; 0 means none.
    virtual int RecognizerCount() = 0;
    // The text recognized from all strokes collected since the last clearing.
    virtual std::string RecognizeStrokes(TRecognitionMode mode) = 0;
    // True while the pen is down and a stroke is being collected.
    virtual bool CollectingInk() = 0;
    // Removes every collected stroke.
    virtual void DeleteStrokes() = 0;
    // The user's shortcuts whose words command recognition prefers (borrowed until the
    // next call; may be null).
    virtual void SetUserShortcuts(const TProgramProfileList *) {}
};

// Foreground hand-back between the desktop's top-level windows.
class IWindowOrder {
public:
    virtual ~IWindowOrder() = default;
    // Activates the first visible window below the X window `own` in the stacking
    // order; may be called from any thread.
    virtual void ActivateNextWindow(unsigned long own) = 0;
};

// Plays a sound file without waiting; silent when the file cannot be played.
class IErrorSound {
public:
    virtual ~IErrorSound() = default;
    virtual void Play(const std::string &file) = 0;
};
