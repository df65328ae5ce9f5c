#pragma once
// The ink window's writing area as the window's logic sees it, so that the logic runs in
// tests against a double.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TShortcutList;

// Which word lists a recognition is steered by.
enum class TRecognitionMode {
    Commands, // the words the program can run, then common words
    Text,     // common words only: nothing is pulled toward a command word
};

// The ink collected on the window's writing area and its recognition. No call throws: a
// failure of the ink platform or an engine gives the value that means "nothing there"
// (no recognizer, no text, not collecting), which is what the window shows.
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
    virtual void SetUserShortcuts(const TShortcutList *) {}
    // The installed applications' words that command recognition prefers as well
    // (empty: none).
    virtual void SetApplicationWords(std::vector<std::string>) {}
    // The next readings of the ink last recognized, best first (the user may choose one
    // of them instead); empty when there are none.
    virtual std::vector<std::string> LastAlternatives() { return {}; }
    // Keeps the ink last recognized as a taught sample of `word`, so that the user's hand
    // reads as that word from now on; false when nothing was kept.
    virtual bool KeepLastInk(const std::string &) { return false; }
    // The names of the application in front (empty: not known): of the user's shortcuts
    // for particular applications, only its own are command words.
    virtual void SetFrontApplication(const std::vector<std::string> &) {}
    // The colour the ink is drawn in (0xAARRGGBB), chosen by the window to read on what is
    // behind the writing area.
    virtual void SetInkColour(std::uint32_t) {}
};
