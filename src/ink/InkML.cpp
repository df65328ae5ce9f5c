/*
 * Reads and writes handwriting as InkML XML. ParseInkML streams the document, requires a root
 * <ink> in the InkML namespace, and tracks the most recent traceFormat's channel layout. It turns
 * each trace into a stroke through ParseTrace. Every parse problem throws EInkMLError with a
 * "name:line: problem" message. InkMLText always writes X, Y and T channels, adding F only when
 * some point has pressure, and WriteInkMLFile saves that text through QSaveFile. InkBounds and
 * IsInkTap measure strokes already read.
 */
#include "ink/InkML.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

const QString kInkNs = QStringLiteral("http://www.w3.org/2003/InkML");

[[noreturn]] void Fail(const std::string &name, int line, const std::string &problem)
{
    throw EInkMLError(name + ":" + std::to_string(line) + ": " + problem, line);
}

// Channel layout of a trace format: the positions of X, Y, T and F among the values.
struct TChannels {
    // This is the layout used before any traceFormat: three values per point (X Y T) and no
    // pressure.
    int X = 0, Y = 1, T = 2, F = -1, Count = 3;
};

TInkStroke ParseTrace(const QString &body, const TChannels &ch, const std::string &name, int line)
{
    TInkStroke stroke;
    // Empty parts are kept, so "1 2 3,,4 5 6" yields a point with no values, which fails the count
    // check below.
    const QStringList points = body.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (body.trimmed().isEmpty()) Fail(name, line, "trace without points");
    for (const QString &p : points) {
        // simplified() turns runs of spaces, tabs and newlines into single spaces. With the
        // default layout, " 10  20 300" becomes three values.
        const QStringList values = p.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (values.size() != ch.Count)
            Fail(name, line,
                 "trace point \"" + p.trimmed().toStdString() + "\" has " + std::to_string(values.size()) +
                     " values, expected " + std::to_string(ch.Count));
        std::vector<double> v;
        for (const QString &s : values) {
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok || !std::isfinite(d)) Fail(name, line, "trace value \"" + s.toStdString() + "\" is not a number");
            v.push_back(d);
        }
        TInkPoint pt;
        pt.X = v[static_cast<size_t>(ch.X)];
        pt.Y = v[static_cast<size_t>(ch.Y)];
        // Time is rounded to whole units, so 300.6 becomes 301. A format without T gives 0.
        pt.T = ch.T >= 0 ? static_cast<std::int64_t>(std::llround(v[static_cast<size_t>(ch.T)])) : 0;
        // Pressure is clamped to 0..1, so 1.3 is stored as 1.
        if (ch.F >= 0) pt.Pressure = static_cast<float>(std::clamp(v[static_cast<size_t>(ch.F)], 0.0, 1.0));
        stroke.Points.push_back(pt);
    }
    return stroke;
}

} // namespace

// The box is seeded from the first point, so with no points the default TInkBounds is returned
// unchanged.
TInkBounds InkBounds(const TInkStrokeList &strokes)
{
    TInkBounds b;
    bool first = true;
    for (const auto &s : strokes)
        for (const auto &p : s.Points) {
            if (first) {
                b.Left = b.Right = p.X;
                b.Top = b.Bottom = p.Y;
                first = false;
            } else {
                b.Left = std::min(b.Left, p.X);
                b.Right = std::max(b.Right, p.X);
                b.Top = std::min(b.Top, p.Y);
                b.Bottom = std::max(b.Bottom, p.Y);
            }
        }
    return b;
}

bool IsInkTap(const TInkStrokeList &strokes)
{
    size_t points = 0;
    for (const auto &s : strokes) points += s.Points.size();
    if (points == 0) return false;
    const TInkBounds b = InkBounds(strokes);
    // Counts as a tap: at most 2 strokes, 12 points, and a box at most 6 units each way. For
    // example, one 5-point stroke spanning 3 by 4 is a tap. Ink with no points never is.
    return strokes.size() <= 2 && points <= 12 && b.Width() <= 6 && b.Height() <= 6;
}

TInkStrokeList ParseInkML(const std::string &text, const std::string &name)
{
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    TInkStrokeList strokes;
    TChannels channels;
    std::vector<std::string> channelNames;
    bool sawInk = false;
    bool inFormat = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const int line = static_cast<int>(xml.lineNumber());
            const QString tag = xml.name().toString();
            // The first start element decides whether the text is InkML at all.
            if (!sawInk) {
                if (tag != QLatin1String("ink"))
                    Fail(name, line, "root element is <" + tag.toStdString() + ">, expected <ink>");
                if (xml.namespaceUri() != kInkNs) Fail(name, line, "<ink> is not in the InkML namespace");
                sawInk = true;
                continue;
            }
            if (tag == QLatin1String("traceFormat")) {
                inFormat = true;
                // A new traceFormat starts its channel list afresh. <channel> elements outside a
                // traceFormat are ignored.
                channelNames.clear();
            } else if (tag == QLatin1String("channel") && inFormat) {
                channelNames.push_back(xml.attributes().value(QLatin1String("name")).toString().toStdString());
            } else if (tag == QLatin1String("trace")) {
                // A child element inside <trace> is an XML error. The loop stops, and the error is
                // reported after it.
                const QString body = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (xml.hasError()) break;
                strokes.push_back(ParseTrace(body, channels, name, line));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("traceFormat")) {
            const int line = static_cast<int>(xml.lineNumber());
            inFormat = false;
            TChannels c;
            // Absent channels stay -1. Count includes unknown channels, so each point must carry
            // every declared value. For example, channels X, Y, F give X=0, Y=1, F=2, T=-1 and
            // Count 3, and T is then read as 0.
            c.X = c.Y = c.T = c.F = -1;
            c.Count = static_cast<int>(channelNames.size());
            for (int i = 0; i < c.Count; ++i) {
                const std::string &n = channelNames[static_cast<size_t>(i)];
                if (n == "X") c.X = i;
                else if (n == "Y") c.Y = i;
                else if (n == "T") c.T = i;
                else if (n == "F") c.F = i;
            }
            if (c.X < 0 || c.Y < 0) Fail(name, line, "trace format without X and Y channels");
            // The format applies to every trace after it, up to the next traceFormat. contextRef
            // is not consulted.
            channels = c;
        }
    }
    if (xml.hasError()) {
        const int line = static_cast<int>(xml.lineNumber());
        // A document that ends before any element, such as empty text, is reported as not InkML
        // rather than as an XML error.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !sawInk)
            Fail(name, line, "not an InkML file (no <ink> element)");
        Fail(name, line, "XML error: " + xml.errorString().toStdString());
    }
    // This covers input that ends without a reader error and without any start element.
    if (!sawInk) Fail(name, 1, "not an InkML file (no <ink> element)");
    return strokes;
}

TInkStrokeList ReadInkMLFile(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw EInkMLError(path + ": cannot read the file: " + f.errorString().toStdString(), 0);
    return ParseInkML(f.readAll().toStdString(), path);
}

std::string InkMLText(const TInkStrokeList &strokes, int canvasWidth, int canvasHeight)
{
    bool pressure = false;
    for (const auto &s : strokes)
        for (const auto &p : s.Points) pressure = pressure || p.Pressure >= 0;
    auto num = [](double d) {
        char buf[40];
        // Whole numbers print without decimals and others with two: 12 gives "12", and 12.345
        // gives "12.35". Values of 1e15 or more always use two decimals.
        if (d == std::floor(d) && std::fabs(d) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", d);
        else std::snprintf(buf, sizeof buf, "%.2f", d);
        return std::string(buf);
    };
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ink xmlns=\"http://www.w3.org/2003/InkML\">\n"
        << "  <definitions>\n    <context xml:id=\"ctx0\">\n      <traceFormat>\n"
        << "        <channel name=\"X\" type=\"decimal\" units=\"px\"/>\n"
        << "        <channel name=\"Y\" type=\"decimal\" units=\"px\"/>\n"
        << "        <channel name=\"T\" type=\"integer\" units=\"ms\"/>\n";
    if (pressure) out << "        <channel name=\"F\" type=\"decimal\"/>\n";
    out << "      </traceFormat>\n    </context>\n  </definitions>\n";
    // The canvas annotation is written only when both sizes are positive.
    if (canvasWidth > 0 && canvasHeight > 0)
        out << "  <annotation type=\"canvas\">" << canvasWidth << ' ' << canvasHeight << "</annotation>\n";
    int id = 0;
    for (const auto &s : strokes) {
        // Empty strokes are skipped because ParseInkML rejects a trace without points. The ids
        // stay consecutive over the traces actually written.
        if (s.Points.empty()) continue;
        out << "  <trace xml:id=\"t" << id++ << "\" contextRef=\"#ctx0\">";
        bool first = true;
        for (const auto &p : s.Points) {
            if (!first) out << ", ";
            first = false;
            out << num(p.X) << ' ' << num(p.Y) << ' ' << p.T;
            if (pressure) out << ' ' << num(p.Pressure < 0 ? 0.5 : p.Pressure);
        }
        out << "</trace>\n";
    }
    out << "</ink>\n";
    return out.str();
}

void WriteInkMLFile(const std::string &path, const TInkStrokeList &strokes, int canvasWidth, int canvasHeight)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(path + ": cannot write the file: " + f.errorString().toStdString());
    const std::string text = InkMLText(strokes, canvasWidth, canvasHeight);
    f.write(text.data(), static_cast<qint64>(text.size()));
    // A failed write also makes commit fail, so this single check covers both the write and the
    // replacement.
    if (!f.commit()) throw std::runtime_error(path + ": cannot write the file: " + f.errorString().toStdString());
}
