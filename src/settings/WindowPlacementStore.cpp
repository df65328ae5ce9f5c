#include "WindowPlacementStore.h"

#include "base/StrUtil.h"
#include "platform/ini/IniFile.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace {

// The object a stored name addresses and the property part of the name.
QObject *target(QWidget *owner, const std::string &name, std::string &prop)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos) {
        prop = name;
        return owner;
    }
    prop = name.substr(dot + 1);
    return owner->findChild<QObject *>(QString::fromStdString(name.substr(0, dot)));
}

// X11 window coordinates are 16-bit.
constexpr std::int32_t kMinCoordinate = -32768, kMaxCoordinate = 32767;

bool isPlacement(const std::string &prop)
{
    return prop == "Left" || prop == "Top" || prop == "Width" || prop == "Height";
}

std::optional<std::string> getProperty(QObject *obj, const std::string &prop, const std::function<QRect()> &outer)
{
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        const QRect frame = outer ? outer() : w->frameGeometry();
        if (prop == "Left") return std::to_string(frame.x());
        if (prop == "Top") return std::to_string(frame.y());
        if (prop == "Width") return std::to_string(frame.width());
        if (prop == "Height") return std::to_string(frame.height());
    }
    const QVariant v = obj->property(prop.c_str());
    if (!v.isValid() || !v.canConvert<QString>()) return std::nullopt;
    return v.toString().toStdString();
}

void setProperty(QObject *obj, const std::string &prop, const std::string &text)
{
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        if (isPlacement(prop)) {
            std::int32_t v = 0;
            if (!TryParseInt32(text, v)) return;
            const bool size = prop == "Width" || prop == "Height";
            if (v < (size ? 1 : kMinCoordinate) || v > kMaxCoordinate) return;
            const QRect frame = w->frameGeometry();
            // The frame's extra size over the client area, to turn outer sizes into client sizes.
            const int dw = frame.width() - w->width(), dh = frame.height() - w->height();
            if (prop == "Left") w->move(v, frame.y());
            else if (prop == "Top") w->move(frame.x(), v);
            else if (prop == "Width") w->resize(std::max(0, v - dw), w->height());
            else w->resize(w->width(), std::max(0, v - dh));
            return;
        }
    }
    const QMetaObject *meta = obj->metaObject();
    const int index = meta->indexOfProperty(prop.c_str());
    if (index < 0) return;
    QVariant v(QString::fromStdString(text));
    if (v.convert(meta->property(index).metaType())) obj->setProperty(prop.c_str(), v);
}

} // namespace

TWindowPlacementStore::TWindowPlacementStore(QWidget *owner) : FOwner(owner) {}

std::string TWindowPlacementStore::Section() const { return FOwner->objectName().toStdString(); }

void TWindowPlacementStore::LoadSettings()
{
    if (StoredProps.empty()) return;
    std::vector<std::pair<std::string, std::string>> values;
    const TIniFile ini(IniFile);
    for (const auto &name : ini.ReadSectionKeys(Section()))
        values.emplace_back(name, ini.ReadString(Section(), name, ""));
    // The listed spelling of a stored name, or empty when the name is not listed.
    auto listed = [this](const std::string &name) {
        for (const auto &entry : StoredProps)
            if (SameTextAscii(Trim(entry), name)) return Trim(entry);
        return std::string();
    };
    for (const auto &[stored, text] : values) {
        const std::string name = listed(stored);
        if (name.empty() || text.empty()) continue;
        std::string prop;
        if (QObject *obj = target(FOwner, name, prop)) setProperty(obj, prop, text);
    }
}

void TWindowPlacementStore::SaveSettings()
{
    if (StoredProps.empty()) return;
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto &entry : StoredProps) {
        const std::string name = Trim(entry);
        if (name.empty()) continue;
        std::string prop;
        QObject *obj = target(FOwner, name, prop);
        if (!obj) continue;
        if (auto v = getProperty(obj, prop, obj == FOwner ? OuterGeometry : nullptr)) values.emplace_back(name, *v);
    }
    TIniFile ini(IniFile);
    if (!ini.ReadOk()) return; // never replace a file that could not be read
    ini.EraseSection(Section());
    for (const auto &[name, text] : values) ini.WriteString(Section(), name, text);
    ini.UpdateFile();
}
