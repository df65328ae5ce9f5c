#pragma once
// The teaching window ("Teach the Pen Your Hand"): the user picks a word (a shortcut's
// word, a word taught before, or a built-in word) and writes it on a writing area like the
// ink window's. Each writing is kept at once as a sample of the word in the user's data
// folder (ink/InkSampleStore.h), drawn small with a Remove button; the window shows how
// the writing read before it was kept and how it reads with it, and how many samples the
// word has (three are enough for most hands).
//   TInkTeachingDialog teach(services, shortcutWords, builtInWords, parent);
//   teach.exec();
#include "EditorServices.h"
#include "ink/InkTypes.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
class TInkCollector;

// The samples of a word that teaching asks for.
inline constexpr int kSamplesToTeach = 3;

class TInkTeachingDialog : public QDialog {
public:
    // `words`: the user's shortcut words, offered first; `builtInWords`: what the
    // built-in word picker offers.
    TInkTeachingDialog(TEditorServices services, std::vector<std::string> words, std::vector<std::string> builtInWords,
                       QWidget *parent = nullptr);
    ~TInkTeachingDialog() override;

    // The word being taught ("" when none is chosen).
    std::string Word() const;
    // Chooses the word to teach (added to the list when it is not in it).
    void SetWord(const std::string &word);
    // Keeps ink as a sample of the word, as a writing on the area does.
    void KeepInk(const TInkStrokeList &ink);
    // The sample files shown, oldest first.
    const std::vector<std::string> &Samples() const { return FSamples; }

    QComboBox *wordCombo;
    QPushButton *builtInButton;
    QWidget *writingArea;
    QLabel *countLabel;   // "2 of 3 samples"
    QLabel *readingLabel; // how the last writing read before and after it was kept
    QWidget *samplesRow;  // the samples, drawn small, each with its Remove button
    QPushButton *closeButton;
    QTimer *penRestTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPenRested();
    void onBuiltInClicked();
    void ShowSamples();
    std::string ReadInk(const TInkStrokeList &ink);

    TEditorServices FServices;
    std::vector<std::string> FBuiltInWords;
    std::unique_ptr<TInkCollector> FCollector;
    std::vector<std::string> FSamples;
};
