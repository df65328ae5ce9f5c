#pragma once
#include <string>

// The desktop's "open" of a target: a program, a document, a folder or an address.
// Answers a start result (base/StartResults.h): above 32 is success; 2 file not
// found, 3 path not found, 5 access denied, 8 not enough memory, 26 sharing violation,
// 31 no application associated.
class IShell {
public:
    virtual ~IShell() = default;
    virtual int Open(const std::string &target, const std::string &parameters) = 0;
};
