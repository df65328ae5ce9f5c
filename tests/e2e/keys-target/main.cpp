// A window with one focused text field, for end-to-end tests of typed keys.
//   qv-keys-target TITLE OUT_FILE [CLASS]
// CLASS is the class of the window's WM_CLASS (the instance name comes from
// RESOURCE_NAME, as for every Qt program).
// Once the window is active with the field focused it writes its X window id to
// OUT_FILE.ready. Whenever the text changes (and has then rested for a moment) it writes
// OUT_FILE: the CLOCK_MONOTONIC time of the last change in nanoseconds on the first
// line, then the text. Files are written whole (temporary file and rename).
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>

#include <time.h>

namespace {

void WriteWhole(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(data);
    f.commit();
}

qint64 MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) return 64;
    if (argc == 4) QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[3]));
    const QString out = QString::fromLocal8Bit(argv[2]);

    QPlainTextEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    edit.resize(640, 240);
    qint64 changedAt = 0;
    QTimer writer;
    writer.setSingleShot(true);
    writer.setInterval(30);
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        changedAt = MonotonicNs();
        writer.start();
    });
    QObject::connect(&writer, &QTimer::timeout,
                     [&] { WriteWhole(out, QByteArray::number(changedAt) + '\n' + edit.toPlainText().toUtf8()); });

    QTimer ready;
    ready.setInterval(20);
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!edit.isActiveWindow() || !edit.hasFocus()) return;
        ready.stop();
        WriteWhole(out + ".ready", QByteArray::number(edit.winId()));
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ready.start();
    return app.exec();
}
