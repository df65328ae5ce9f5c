/*
 * Keeps a script dictionary as a vector of key and item pairs in the order they were added, plus a
 * hash from a key's string form to its position. keyOf builds that string with a type tag, so keys
 * of different kinds stay apart and equal numbers of any numeric type meet. Call works through the
 * members by their position in Members(). Every change of position or key must rebuild FIndex.
 * Objects held as keys or items are let go only after they are out of the dictionary, and always
 * through releaseEntries.
 */
#include "DictionaryObject.h"

#include "ScriptObjectState.h"
#include "vbscript/VbValue.h"

#include <QHash>

#include <utility>
#include <vector>

namespace scriptobjects {
namespace {

// Lives only in this file and is reached through CreateDictionary.
class TDictionary : public TAutomationObject {
public:
    QString TypeName() const override { return QStringLiteral("Dictionary"); }
    TDictionary() = default;
    TDictionary(const TDictionary &) = delete;
    TDictionary &operator=(const TDictionary &) = delete;
    ~TDictionary() override
    {
        // Dictionaries that hold one another (a linked list of 100,000) are freed one by
        // one, not each from inside the one that held it.
        releaseEntries(FEntries);
    }
    const std::vector<TMember> &Members() const override
    {
        static const std::vector<TMember> m = {
            {"Add", false},    {"Item", false, true}, {"Exists", false}, {"Keys", false},       {"Items", false},
            {"Remove", false}, {"RemoveAll", false},  {"Count", true},   {"CompareMode", true}, {"Key", false, true}};
        return m;
    }
    // Item is the default member.
    int DefaultMember() const override { return 1; }
    // Gives the keys, not the items. Keys (member 3) uses it.
    QVariantList Items() override
    {
        QVariantList out;
        for (const auto &e : FEntries) out.push_back(e.first);
        return out;
    }
    void ReleaseValues() override
    {
        // Emptied first, freed after: freeing an item may run script code that uses the
        // dictionary.
        std::vector<std::pair<QVariant, QVariant>> gone;
        gone.swap(FEntries);
        FIndex.clear();
        releaseEntries(gone);
    }
    QVariant Call(int index, QVariantList &a, const QVariant *put) override
    {
        switch (index) {
        // Fewer than two arguments fail with 450. A key already present fails with kErrKeyExists.
        case 0: { // Add key, item
            if (a.size() < 2) Fail(450);
            const QString k = keyOf(a[0]);
            if (FIndex.contains(k)) Fail(kErrKeyExists);
            // The position is taken before emplace_back, so it is the index the new pair gets.
            FIndex.insert(k, FEntries.size());
            FEntries.emplace_back(a[0], a[1]);
            return {};
        }
        case 1: { // Item(key): reading a key that is not there adds it, empty
            if (a.isEmpty()) Fail(450);
            const QString k = keyOf(a[0]);
            auto it = FIndex.find(k);
            if (put) {
                if (it == FIndex.end()) {
                    FIndex.insert(k, FEntries.size());
                    FEntries.emplace_back(a[0], *put);
                } else {
                    // The old item goes once the new one is in place (see ReleaseValues).
                    const QVariant old = std::exchange(FEntries[static_cast<size_t>(*it)].second, *put);
                }
                return {};
            }
            // Reading a missing key adds it with an empty item and gives back empty.
            if (it == FIndex.end()) {
                FIndex.insert(k, FEntries.size());
                FEntries.emplace_back(a[0], QVariant());
                return {};
            }
            return FEntries[static_cast<size_t>(*it)].second;
        }
        // The comma lets the Fail branch and the other branch share the QVariant type.
        case 2: return a.isEmpty() ? (Fail(450), QVariant()) : QVariant(FIndex.contains(keyOf(a[0])));
        case 3: return Items();
        case 4: {
            QVariantList out;
            for (const auto &e : FEntries) out.push_back(e.second);
            return out;
        }
        case 5: {
            if (a.isEmpty()) Fail(450);
            auto it = FIndex.find(keyOf(a[0]));
            if (it == FIndex.end()) Fail(kErrElementNotFound);
            // The pair is swapped out before the erase, so its values are freed only after the
            // dictionary is consistent again.
            std::vector<std::pair<QVariant, QVariant>> gone(1);
            gone[0].swap(FEntries[static_cast<size_t>(*it)]);
            FEntries.erase(FEntries.begin() + *it);
            // The erase shifts every later pair down by one. All indexes are rebuilt, which costs
            // time in proportion to the dictionary's size.
            reindex();
            releaseEntries(gone);
            return {};
        }
        case 6: ReleaseValues(); return {};
        case 7: return static_cast<int>(FEntries.size());
        case 8:
            if (put) {
                // The mode may change only while the dictionary is empty, because existing keys
                // were built with the old folding.
                if (!FEntries.empty()) Fail(kErrInvalidCall);
                const int mode = Whole(QVariantList{*put}, 0);
                if (mode < 0) Fail(kErrInvalidCall);
                // 1 selects text mode; 0 and any other non-negative value select binary mode.
                FTextMode = mode == 1;
                return {};
            }
            return FTextMode ? 1 : 0;
        case 9: { // Key(old) = new
            if (!put || a.isEmpty()) Fail(kErrInvalidCall);
            auto it = FIndex.find(keyOf(a[0]));
            if (it == FIndex.end()) Fail(kErrElementNotFound);
            if (FIndex.contains(keyOf(*put))) Fail(kErrKeyExists);
            // The old key stays alive in `old` until the index has been rebuilt.
            const QVariant old = std::exchange(FEntries[static_cast<size_t>(*it)].first, *put);
            reindex();
            return {};
        }
        }
        Fail(438);
    }

private:
    QString keyOf(const QVariant &k) const
    {
        // Empty gives "e:", null "z:", and an object "o:" plus its address in hex, so two
        // references to one object are one key.
        if (!k.isValid()) return QStringLiteral("e:");
        if (k.isNull() && k.typeId() == QMetaType::Nullptr) return QStringLiteral("z:");
        if (k.canConvert<TDispatchRef>() && k.typeId() == qMetaTypeId<TDispatchRef>())
            return QStringLiteral("o:%1").arg(reinterpret_cast<quintptr>(k.value<TDispatchRef>().get()), 0, 16);
        switch (k.typeId()) {
        // True is "n:-1", so it meets the integer -1.
        case QMetaType::Bool: return k.toBool() ? QStringLiteral("n:-1") : QStringLiteral("n:0");
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Float:
        // Seventeen significant digits keep doubles apart. The integer 1 and the double 1.0 both
        // give "n:1", while the string "1" gives "s:1".
        case QMetaType::Double: return QStringLiteral("n:") + QString::number(k.toDouble(), 'g', 17);
        default: break;
        }
        const QString s = k.toString();
        // In text mode "ABC" and "abc" both become "s:abc".
        return QStringLiteral("s:") + (FTextMode ? s.toCaseFolded() : s);
    }
    // Objects among the entries are freed one by one through a TDeferredRelease.
    static void releaseEntries(std::vector<std::pair<QVariant, QVariant>> &entries)
    {
        // Objects among the keys and items are collected here and given to TDeferredRelease to let
        // go of.
        vbs::TDeferredRelease release;
        for (const auto &e : entries)
            for (const QVariant *v : {&e.first, &e.second})
                if (v->typeId() == qMetaTypeId<TDispatchRef>()) release.Add(v->value<TDispatchRef>());
        entries.clear();
    }
    void reindex()
    {
        FIndex.clear();
        for (size_t i = 0; i < FEntries.size(); ++i) FIndex.insert(keyOf(FEntries[i].first), static_cast<qsizetype>(i));
    }
    // Position in this vector is the order members such as Keys and Items report.
    std::vector<std::pair<QVariant, QVariant>> FEntries; // in the order they were added
    // Maps keyOf of each key to its index in FEntries.
    QHash<QString, qsizetype> FIndex;
    // Read by keyOf. Set through CompareMode.
    bool FTextMode = false;
};

} // namespace

// Builds the object through made with the script's state.
TDispatchRef CreateDictionary(TScriptObjectState &state) { return made<TDictionary>(state); }

} // namespace scriptobjects
