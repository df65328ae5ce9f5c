#include "InkTeachingDialog.h"

#include "WritingPanel.h"

#include "base/AppTitle.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "diag/TraceChannel.h"
#include "ink/InkRender.h"
#include "ink/InkSampleStore.h"
#include "ink/TInkCollector.h"
#include "ink/TInkRecognizers.h"
#include "settings/MessageBox.h"
#include "settings/Options.h"
#include "settings/UserDataFolder.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each sample as the row draws it.
constexpr int kThumbWidth = 96;
constexpr int kThumbHeight = 40;

TInkRecognizers &RecognizersOf(const TEditorServices &s)
{
    return s.Recognizers ? *s.Recognizers : DefaultInkRecognizers();
}

} // namespace

TInkTeachingDialog::TInkTeachingDialog(TEditorServices services, std::vector<std::string> words,
                                       std::vector<std::string> builtInWords, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FServices(std::move(services)),
      FBuiltInWords(std::move(builtInWords))
{
    setObjectName(QStringLiteral("InkTeachingDialog"));
    setWindowTitle(QStringLiteral("Teach the Pen Your Hand"));

    auto *intro = new QLabel(
        QStringLiteral("Choose a word and write it here three times as you usually write it. Each writing is "
                       "kept, so that the window reads your hand better."),
        this);
    intro->setWordWrap(true);
    wordCombo = new QComboBox(this);
    wordCombo->setObjectName(QStringLiteral("wordCombo"));
    wordCombo->setEditable(true);
    wordCombo->setInsertPolicy(QComboBox::NoInsert);
    wordCombo->setAccessibleName(QStringLiteral("Word"));
    // The user's words, then the words taught before, each once whatever its letter case.
    std::vector<std::string> seen;
    auto offer = [&](const std::string &w) {
        const std::string key = LowerAscii(Trim(w));
        if (key.empty() || std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(key);
        wordCombo->addItem(QString::fromStdString(Trim(w)));
    };
    for (const std::string &w : words) offer(w);
    for (const auto &[w, count] : TInkSampleStore(InkSamplesFolderPath()).Words()) offer(w);
    builtInButton = new QPushButton(QStringLiteral("Built-in Word..."), this);
    builtInButton->setObjectName(QStringLiteral("builtInButton"));
    builtInButton->setAutoDefault(false);

    QFrame *frame = NewWritingPanel(this, QStringLiteral("Write the word here"), QSize(380, 110), this, writingArea);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    readingLabel = new QLabel(this);
    readingLabel->setObjectName(QStringLiteral("readingLabel"));
    readingLabel->setWordWrap(true);
    samplesRow = new QWidget;
    samplesRow->setObjectName(QStringLiteral("samplesRow"));
    auto *rowLayout = new QHBoxLayout(samplesRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(samplesRow);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(kThumbHeight + 48);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(new QLabel(QStringLiteral("Word:"), this));
    wordRow->addWidget(wordCombo, 1);
    wordRow->addWidget(builtInButton);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(countLabel, 1);
    bottom->addWidget(closeButton);
    auto *all = new QVBoxLayout(this);
    all->addWidget(intro);
    all->addLayout(wordRow);
    all->addWidget(frame, 1);
    all->addWidget(readingLabel);
    all->addWidget(scroll);
    all->addLayout(bottom);

    penRestTimer = new QTimer(this);
    penRestTimer->setObjectName(QStringLiteral("penRestTimer"));
    penRestTimer->setSingleShot(true);
    // The pen rests as long as on the ink window before a writing counts as whole.
    TOptions options;
    penRestTimer->setInterval(LoadOptions(options) && options.Delay > 0 ? options.Delay : 1000);
    connect(penRestTimer, &QTimer::timeout, this, [this] { onPenRested(); });
    connect(builtInButton, &QPushButton::clicked, this, [this] { onBuiltInClicked(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(wordCombo, &QComboBox::currentTextChanged, this, [this] {
        readingLabel->clear();
        ShowSamples();
    });

    FCollector = std::make_unique<TInkCollector>(&RecognizersOf(FServices));
    FCollector->SetWidget(writingArea);
    FCollector->SetEnabled(true);
    ShowSamples();
}

TInkTeachingDialog::~TInkTeachingDialog()
{
    penRestTimer->stop();
    FCollector.reset();
}

std::string TInkTeachingDialog::Word() const { return Trim(wordCombo->currentText().toStdString()); }

void TInkTeachingDialog::SetWord(const std::string &word)
{
    const QString w = QString::fromStdString(Trim(word));
    int i = wordCombo->findText(w, Qt::MatchFixedString);
    if (i < 0) {
        wordCombo->addItem(w);
        i = wordCombo->count() - 1;
    }
    wordCombo->setCurrentIndex(i);
    ShowSamples();
}

bool TInkTeachingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == writingArea) {
        if (event->type() == QEvent::MouseButtonPress) penRestTimer->stop();
        else if (event->type() == QEvent::MouseButtonRelease) penRestTimer->start();
    }
    return QDialog::eventFilter(watched, event);
}

std::string TInkTeachingDialog::ReadInk(const TInkStrokeList &ink)
{
    try {
        TInkRecognizers &r = RecognizersOf(FServices);
        if (r.Count() == 0) return std::string();
        r.UseSamples(InkSamplesFolderPath());
        return r.Recognize(ink, FServices.CommandWords);
    } catch (const std::exception &e) {
        TraceMessage(std::string("Teaching: the writing could not be read: ") + e.what());
        return std::string();
    }
}

void TInkTeachingDialog::onPenRested()
{
    TInk &ink = FCollector->Ink();
    if (FCollector->CollectingInk()) return; // the pen is down again: wait for it
    const TInkStrokes strokes = ink.Strokes();
    ink.DeleteStrokes(strokes);
    writingArea->update();
    if (strokes.Count() == 0 || IsInkTap(strokes.Items())) return;
    KeepInk(strokes.Items());
}

void TInkTeachingDialog::KeepInk(const TInkStrokeList &strokes)
{
    const std::string word = Word();
    if (word.empty()) {
        ShowMessageBox(this, QMessageBox::Information, QString::fromLatin1(kAppTitle),
                       QStringLiteral("Choose or type the word you are writing first."));
        return;
    }
    const std::string before = ReadInk(strokes);
    try {
        TInkSampleStore(InkSamplesFolderPath()).Keep(word, {strokes});
    } catch (const std::exception &e) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(kAppTitle), MessageText(e.what()));
        return;
    }
    const std::string after = ReadInk(strokes);
    auto shown = [](const std::string &w) { return w.empty() ? std::string("nothing") : "\"" + w + "\""; };
    readingLabel->setText(QString::fromStdString("This writing read as " + shown(before) +
                                                 " before it was kept, and reads as " + shown(after) + " now."));
    ShowSamples();
}

void TInkTeachingDialog::onBuiltInClicked()
{
    QStringList items;
    for (const std::string &w : FBuiltInWords) items << QString::fromStdString(w);
    if (items.isEmpty()) return;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Built-in Word"),
                                                 QStringLiteral("The built-in word to teach:"), items, 0, false, &ok);
    if (ok && !chosen.isEmpty()) SetWord(chosen.toStdString());
}

void TInkTeachingDialog::ShowSamples()
{
    auto *row = static_cast<QHBoxLayout *>(samplesRow->layout());
    // Later: this may run from a Remove button of the row.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    FSamples.clear();
    const std::string word = Word();
    TInkSampleStore store(InkSamplesFolderPath());
    try {
        if (!word.empty()) FSamples = store.SampleFiles(word);
    } catch (const EInkSampleError &) {
        // A word that cannot be taught (a space in it) has no samples; KeepInk says why.
    }
    for (const std::string &file : FSamples) {
        auto *cell = new QWidget(samplesRow);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(2, 2, 2, 2);
        auto *picture = new QLabel(cell);
        try {
            const QImage img = RenderInk(TInkSampleStore::ReadSampleFile(file), 4.0, 8);
            picture->setPixmap(QPixmap::fromImage(
                img.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } catch (const EInkSampleError &) {
            picture->setText(QStringLiteral("(damaged)"));
        }
        auto *remove = new QPushButton(QStringLiteral("Remove"), cell);
        remove->setAutoDefault(false);
        remove->setAccessibleName(QStringLiteral("Remove sample"));
        connect(remove, &QPushButton::clicked, this, [this, file] {
            TInkSampleStore(InkSamplesFolderPath()).Remove(file);
            ShowSamples();
        });
        cellLayout->addWidget(picture);
        cellLayout->addWidget(remove);
        row->addWidget(cell);
    }
    row->addStretch(1);
    const int n = static_cast<int>(FSamples.size());
    countLabel->setText(n < kSamplesToTeach ? QStringLiteral("%1 of %2 samples").arg(n).arg(kSamplesToTeach)
                                            : QStringLiteral("%1 samples: enough to read your hand").arg(n));
}
