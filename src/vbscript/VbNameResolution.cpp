#include "VbNameResolution.h"

#include <algorithm>

namespace vbs {

int DeclareGlobal(TVbProgram &P, const QString &lower)
{
    if (auto it = P.globals.find(lower); it != P.globals.end()) return it->second;
    const int slot = static_cast<int>(P.globalNames.size());
    P.globals.emplace(lower, slot);
    P.globalNames.push_back(lower);
    P.globalProcs.push_back(nullptr);
    return slot;
}

namespace {

void resolve(TVbProgram &P, NameExpr &n, Proc *proc, TVbClass *cls)
{
    if (proc) {
        auto it = proc->locals.find(n.lower);
        if (it != proc->locals.end()) {
            n.kind = NameKind::Local;
            n.slot = it->second;
            if (proc->isFunction && it->second == 0) n.proc = proc; // its own name: value or recursion
            n.isConst = proc->consts.count(n.lower) != 0;
            return;
        }
    }
    if (cls) {
        if (auto it = cls->fieldSlots.find(n.lower); it != cls->fieldSlots.end()) {
            n.kind = NameKind::Field;
            n.slot = it->second;
            return;
        }
        if (auto it = cls->members.find(n.lower); it != cls->members.end()) {
            n.kind = NameKind::Member;
            n.member = &it->second;
            return;
        }
        if (n.lower == QLatin1String("me")) {
            n.kind = NameKind::Me;
            return;
        }
    }
    if (auto it = P.globals.find(n.lower); it != P.globals.end()) {
        n.kind = NameKind::Global;
        n.slot = it->second;
        n.isConst = P.globalConsts.count(n.lower) != 0;
        return;
    }
    if (auto it = P.procMap.find(n.lower); it != P.procMap.end()) {
        n.kind = NameKind::ProcRef;
        n.proc = it->second;
        return;
    }
    for (size_t i = 0; i < P.namedItems.size(); ++i) {
        if (P.namedItems[i].compare(n.name, Qt::CaseInsensitive) == 0) {
            n.kind = NameKind::NamedItem;
            n.slot = static_cast<int>(i);
            return;
        }
    }
    if (n.lower == QLatin1String("err")) {
        n.kind = NameKind::ErrObject;
        return;
    }
    if (FindConstant(n.lower, n.constant)) {
        n.kind = NameKind::Constant;
        return;
    }
    if ((n.builtin = FindBuiltin(n.lower))) {
        n.kind = NameKind::BuiltinFn;
        return;
    }
    if (P.optionExplicit) {
        n.kind = NameKind::Undefined;
        return;
    }
    if (proc) {
        n.kind = NameKind::Local;
        n.slot = proc->Declare(n.lower);
    } else {
        n.kind = NameKind::Global;
        n.slot = DeclareGlobal(P, n.lower);
    }
}

} // namespace

void CommitParsedText(TVbProgram &P, TVbParsedText &parsed)
{
    for (auto &c : parsed.classes) P.classMap[c->name.toLower()] = c.get();
    for (auto &[lower, proc] : parsed.procMap) {
        if (auto it = P.procMap.find(lower); it != P.procMap.end() && it->second != proc) it->second->replacedBy = proc;
        P.procMap[lower] = proc;
        // A name the script used as a variable before ExecuteGlobal defined it.
        if (auto g = P.globals.find(lower); g != P.globals.end() && !P.dimmed.count(lower))
            P.globalProcs[static_cast<size_t>(g->second)] = proc;
    }
    for (auto &p : parsed.procs) P.procs.push_back(std::move(p));
    for (auto &c : parsed.classes) P.classes.push_back(std::move(c));
    // Script-level parsed.names first, so that implicit globals exist before procedures look.
    std::stable_partition(parsed.names.begin(), parsed.names.end(),
                          [](const auto &e) { return std::get<1>(e) == nullptr; });
    for (auto &[n, proc, cls] : parsed.names) resolve(P, *n, proc, cls);
}

} // namespace vbs
