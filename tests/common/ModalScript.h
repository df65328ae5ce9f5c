#pragma once
// Drives the modal dialogs and message boxes that the code under test opens, the way a
// user would: each step waits until the active modal widget is of its kind and then acts
// on it (fills fields, presses a button); an action that closes its window must do so
// at once (done(), reject(), a button's click). Steps run in the order they were added;
// the object must outlive the modal runs it drives.
//   ModalScript script;
//   script.Box(QMessageBox::Yes, &text);                        // answers a message box
//   script.Then<TOptionsDialog>([](TOptionsDialog &d) { d.cancelButton->click(); });
//   dialog.actDelete->trigger();                                  // opens them
//   EXPECT_TRUE(script.Done());
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // A step for the next active modal widget that `accepts` takes.
    void Step(std::function<bool(QWidget *)> accepts, std::function<void(QWidget *)> act);

    template <class T>
    void Then(std::function<void(T &)> act)
    {
        Step([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
             [act = std::move(act)](QWidget *w) { act(*qobject_cast<T *>(w)); });
    }

    // Answers the next message box with `button`; its text (line feeds for line breaks)
    // goes to `text` and its window title to `title` when given.
    void Box(QMessageBox::StandardButton button, std::string *text = nullptr, std::string *title = nullptr);
    // Chooses `file` in the next file dialog (its title, filters and default suffix to
    // the given places), or cancels it when `file` is empty.
    void File(const std::string &file, std::string *title = nullptr, QStringList *filters = nullptr,
              QString *defaultSuffix = nullptr);

    // True when every step has run.
    bool Done() const { return FSteps.empty(); }
    int Pending() const { return static_cast<int>(FSteps.size()); }
    // The texts of the message boxes answered so far, in order.
    std::vector<std::string> Texts;
    // Modal windows that no step took and that were closed after kStaleMs.
    std::vector<std::string> Unexpected;
    static constexpr int kStaleMs = 4000;

private:
    void Poll();
    struct TStep {
        std::function<bool(QWidget *)> Accepts;
        std::function<void(QWidget *)> Act;
    };
    std::deque<TStep> FSteps;
    bool FInFlight = false; // a step was taken and has not begun acting yet
    QTimer FTimer;
    QPointer<QWidget> FWaiting; // the modal widget no step took yet
    QElapsedTimer FWaitingSince;
};
