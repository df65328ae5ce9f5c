#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return FPath; }
    std::string str() const { return FPath.string(); }
    // Writes a file below the folder (making folders on the way); answers its path.
    std::string write(const std::string &relative, const std::string &content, bool executable = false);

private:
    std::filesystem::path FPath;
};

// Sets environment variables for the life of the object and puts the old values back.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    void set(const std::string &name, const std::string &value);
    void unset(const std::string &name);

private:
    void remember(const std::string &name);
    std::map<std::string, std::optional<std::string>> FSaved;
};

std::string ReadFileText(const std::string &path);

// Waits (up to a few seconds) until the file exists and is not empty; answers whether it does.
bool WaitForFile(const std::string &path, int timeoutMs = 5000);

// A stand-in program for tests: a shell script that writes its arguments, one per line,
// to <recordDir>/<name>.args and then exits.
std::string WriteRecordingProgram(const TempDir &dir, const std::string &relative, const std::string &recordDir,
                                  const std::string &name);
std::vector<std::string> ReadLines(const std::string &path);
