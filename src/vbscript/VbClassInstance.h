#pragma once
// An object of a script's own class: its fields, its members called through the
// interpreter, and Class_Terminate when the last reference goes.
#include "VbAst.h"
#include "VbValue.h"

#include <memory>
#include <vector>

namespace vbs {

class TVbInterpreter;

// An object of a script's class. Made by Create only: its owner's deleter runs
// Class_Terminate when the last reference goes, while the object is still whole, so that
// Me works there; a reference Class_Terminate keeps (Set g = Me) keeps the object, which
// is freed when that one goes, without a second Class_Terminate.
class TVbClassInstance : public IVbObject, public std::enable_shared_from_this<TVbClassInstance> {
public:
    static std::shared_ptr<TVbClassInstance> Create(TVbInterpreter &in, const TVbClass &cls);
    ~TVbClassInstance() override; // frees the fields through TDeferredRelease
    QString TypeName() const override { return Class.name; }
    Value Invoke(TVbInterpreter &in, const QString &name, std::vector<Value> &args) override;
    void PutProperty(TVbInterpreter &in, const QString &name, std::vector<Value> &args, const Value &v) override;

    const TVbClass &Class;
    std::vector<Value> Fields;
    TVbInterpreter *Interp; // null once the interpreter is gone

private:
    TVbClassInstance(TVbInterpreter &in, const TVbClass &cls);
    struct TDeleter {
        void operator()(TVbClassInstance *o) const noexcept;
    };
    bool FTerminated = false;
};

} // namespace vbs
