#include "VbClassInstance.h"

#include "VbInterpreter.h"

namespace vbs {

TVbClassInstance::TVbClassInstance(TVbInterpreter &in, const TVbClass &cls) : Class(cls), Interp(&in)
{
    Fields.resize(cls.fields.size());
    in.Instances.insert(this);
}

std::shared_ptr<TVbClassInstance> TVbClassInstance::Create(TVbInterpreter &in, const TVbClass &cls)
{
    auto *o = new TVbClassInstance(in, cls);
    o->FTerminated = true; // should the owner fail to be made, the deleter only frees it
    std::shared_ptr<TVbClassInstance> owner(o, TDeleter());
    o->FTerminated = false;
    return owner;
}

void TVbClassInstance::TDeleter::operator()(TVbClassInstance *o) const noexcept
{
    TVbInterpreter *in = o->Interp;
    if (o->FTerminated || !in || in->TearingDown || !o->Class.terminate) {
        delete o;
        return;
    }
    o->FTerminated = true;
    const Proc &terminate = *o->Class.terminate; // the object may be gone when the call ends
    try {
        // Owned again while Class_Terminate runs: Me and the call's own reference work.
        // When this owner goes, the deleter runs again and frees the object, unless the
        // code kept a reference.
        std::shared_ptr<TVbClassInstance> self(o, TDeleter());
        TReleaseScope scope;
        std::vector<Value> none;
        in->CallProcValues(terminate, none, o);
    } catch (const VbError &e) {
        // An error in Class_Terminate has nowhere to go, but a runaway recursion of
        // Class_Terminate making and dropping objects stops the script.
        if (e.number == kErrOutOfStack) {
            VbError at = e;
            if (at.line < 0) {
                at.line = terminate.line;
                at.column = terminate.column;
            }
            in->DeferError(at);
        }
    } catch (...) {
        // Stopped by the host: the next step stops the script.
    }
}

TVbClassInstance::~TVbClassInstance()
{
    if (Interp) Interp->Instances.erase(this);
    TDeferredRelease release;
    release.Add(Fields);
}

Value TVbClassInstance::Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args)
{
    const QString lower = name.isEmpty() ? Class.defaultMember : name.toLower();
    if (lower.isEmpty()) Raise(kErrNoSuchMember);
    if (auto it = Class.fieldSlots.find(lower); it != Class.fieldSlots.end()) {
        const TVbClass::Field &field = Class.fields[static_cast<size_t>(it->second)];
        if (!field.isPublic) Raise(kErrNoSuchMember, name);
        return IndexValue(in, Fields[static_cast<size_t>(it->second)], args, false);
    }
    auto it = Class.members.find(lower);
    if (it == Class.members.end()) Raise(kErrNoSuchMember, name);
    const ClassMember &m = it->second;
    const Proc *p = m.method ? m.method : m.get ? m.get : m.let ? m.let : m.set;
    if (!p || !p->isPublic) Raise(kErrNoSuchMember, name);
    return in.CallMember(*this, m, nullptr, &args, nullptr);
}

void TVbClassInstance::PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v)
{
    const QString lower = name.isEmpty() ? Class.defaultMember : name.toLower();
    if (lower.isEmpty()) Raise(kErrNoSuchMember);
    if (auto it = Class.fieldSlots.find(lower); it != Class.fieldSlots.end()) {
        if (!Class.fields[static_cast<size_t>(it->second)].isPublic) Raise(kErrNoSuchMember, name);
        Value &field = Fields[static_cast<size_t>(it->second)];
        if (args.empty()) return AssignValue(field, v);
        if (field.type != VT::Array) Raise(kErrTypeMismatch);
        const auto idx = Indexes(args);
        AssignValue(field.array()->data[field.array()->Offset(idx)], v);
        return;
    }
    auto it = Class.members.find(lower);
    if (it == Class.members.end()) Raise(kErrNoSuchMember, name);
    in.PutMember(*this, it->second, args, v, v.type == VT::Object);
}

} // namespace vbs
