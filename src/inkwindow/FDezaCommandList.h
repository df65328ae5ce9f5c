#pragma once
#include <QDialog>

class QTextEdit;
class QPushButton;

// Modal window that shows the built-in vocabulary as text. Keeps nothing.
class TFrmDezaCommandList : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDezaCommandList(QWidget *parent = nullptr);

    QTextEdit *redCommandInfo;
    QPushButton *Close;

private:
    void FormCreate();
};
