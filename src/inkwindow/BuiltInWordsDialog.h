#pragma once
#include <QDialog>

class QTextEdit;
class QPushButton;

// Modal window that shows the built-in vocabulary as text. Keeps nothing.
class TBuiltInWordsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBuiltInWordsDialog(QWidget *parent = nullptr);

    QTextEdit *wordsView;
    QPushButton *closeButton;

private:
    void BuildControls();
};
