#include "IInternalCommands.h"

#include "base/StrUtil.h"

bool IsAppOperation(const std::string &target) { return StartsWithTextAscii(Trim(target), "Internal:Quorvane_"); }
