#pragma once
#include <string>

// Plays a sound file without waiting; silent when the file cannot be played.
class IErrorSound {
public:
    virtual ~IErrorSound() = default;
    virtual void Play(const std::string &file) = 0;
};
