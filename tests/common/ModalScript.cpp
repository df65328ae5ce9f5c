#include "common/ModalScript.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <memory>

ModalScript::ModalScript()
{
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

ModalScript::~ModalScript() { FTimer.stop(); }

void ModalScript::Step(std::function<bool(QWidget *)> accepts, std::function<void(QWidget *)> act)
{
    FSteps.push_back({std::move(accepts), std::move(act)});
}

void ModalScript::Poll()
{
    if (FInFlight) return; // the previous step has not begun acting yet
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) {
        FWaiting = nullptr;
        return;
    }
    const bool matches = !FSteps.empty() && FSteps.front().Accepts(w);
    if (!matches) {
        // A window no step is waiting for would keep the test waiting for ever: it is
        // noted and closed after a while.
        if (FWaiting != w) {
            FWaiting = w;
            FWaitingSince.start();
        } else if (FWaitingSince.elapsed() > kStaleMs) {
            auto *box = qobject_cast<QMessageBox *>(w);
            Unexpected.push_back(std::string(w->metaObject()->className()) + ": " +
                                 (box ? box->text() : w->windowTitle()).toStdString());
            FWaiting = nullptr;
            if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
            else w->close();
        }
        return;
    }
    FWaiting = nullptr;
    auto step = std::make_shared<TStep>(std::move(FSteps.front()));
    FSteps.pop_front();
    // Acted on from a timer of its own, so that polling goes on while what the step
    // does opens a further modal window.
    FInFlight = true;
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, [this, step, target] {
        FInFlight = false;
        if (target) step->Act(target.data());
    });
}

void ModalScript::Box(QMessageBox::StandardButton button, std::string *text, std::string *title)
{
    Then<QMessageBox>([this, button, text, title](QMessageBox &box) {
        Texts.push_back(box.text().toStdString());
        if (text) *text = box.text().toStdString();
        if (title) *title = box.windowTitle().toStdString();
        QAbstractButton *b = box.button(button);
        if (b) b->click();
        else box.reject();
    });
}

void ModalScript::File(const std::string &file, std::string *title, QStringList *filters, QString *defaultSuffix)
{
    Then<QFileDialog>([file, title, filters, defaultSuffix](QFileDialog &dialog) {
        if (title) *title = dialog.windowTitle().toStdString();
        if (filters) *filters = dialog.nameFilters();
        if (defaultSuffix) *defaultSuffix = dialog.defaultSuffix();
        if (file.empty()) {
            dialog.reject();
            return;
        }
        dialog.selectFile(QString::fromStdString(file));
        // selectFile leaves the name field alone while it has the focus: typed, as a user would.
        if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(file));
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection); // as its Open or Save button does
    });
}
