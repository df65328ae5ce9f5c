#include "TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    FPath = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FPath, ec);
}

std::string TempDir::write(const std::string &relative, const std::string &content, bool executable)
{
    const fs::path p = FPath / relative;
    fs::create_directories(p.parent_path());
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << content;
    }
    if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    return p.string();
}

ScopedEnv::~ScopedEnv()
{
    for (const auto &[name, value] : FSaved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

void ScopedEnv::remember(const std::string &name)
{
    if (FSaved.count(name)) return;
    const char *v = std::getenv(name.c_str());
    FSaved[name] = v ? std::optional<std::string>(v) : std::nullopt;
}

void ScopedEnv::set(const std::string &name, const std::string &value)
{
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::unset(const std::string &name)
{
    remember(name);
    unsetenv(name.c_str());
}

std::string ReadFileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WaitForFile(const std::string &path, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path, ec) && fs::file_size(path, ec) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string WriteRecordingProgram(const TempDir &dir, const std::string &relative, const std::string &recordDir,
                                  const std::string &name)
{
    // Written to a temporary name and renamed, so a reader never sees a half-written record.
    const std::string out = recordDir + "/" + name + ".args";
    return const_cast<TempDir &>(dir).write(relative,
                                            "#!/bin/sh\n"
                                            "{ echo \"$$\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                                out +
                                                ".tmp'\n"
                                                "/bin/mv '" +
                                                out + ".tmp' '" + out + "'\n",
                                            true);
}

std::vector<std::string> ReadLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(path));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}
