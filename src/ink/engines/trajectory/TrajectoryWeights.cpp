#include "ink/engines/trajectory/TrajectoryWeights.h"

#include "ink/engines/trajectory/TrajectoryFeatures.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'T', 'R', 'A', 'J', '\0', '\0'};
constexpr int kKernel = 5;
constexpr int kMaxSize = 4096; // channels and hidden size
constexpr int kMaxLayers = 16;
constexpr std::uint32_t kMaxNameLength = 256;

struct TExpected {
    std::string Name;
    std::vector<int> Shape;
};

std::vector<TExpected> ExpectedTensors(const TTrajectoryConfig &c)
{
    std::vector<TExpected> t;
    const int in[3] = {c.Features, c.C1, c.C2}, out[3] = {c.C1, c.C2, c.C3};
    for (int i = 0; i < 3; ++i) {
        t.push_back({"conv" + std::to_string(i + 1) + ".weight", {out[i], in[i], kKernel}});
        t.push_back({"conv" + std::to_string(i + 1) + ".bias", {out[i]}});
    }
    for (int layer = 0; layer < c.Layers; ++layer)
        for (const char *d : {"fwd", "bwd"}) {
            const std::string p = "lstm." + std::to_string(layer) + "." + d + ".";
            t.push_back({p + "w_ih", {4 * c.Hidden, layer == 0 ? c.C3 : 2 * c.Hidden}});
            t.push_back({p + "w_hh", {4 * c.Hidden, c.Hidden}});
            t.push_back({p + "b", {4 * c.Hidden}});
        }
    t.push_back({"out.weight", {c.Classes, 2 * c.Hidden}});
    t.push_back({"out.bias", {c.Classes}});
    return t;
}

std::string ShapeText(const std::vector<int> &shape)
{
    std::string s = "(";
    for (size_t i = 0; i < shape.size(); ++i) s += (i ? ", " : "") + std::to_string(shape[i]);
    return s + ")";
}

// Sequential reading with the position and the file size known, so that every read is
// checked against the end of the file before it is made.
class TReader {
public:
    explicit TReader(const std::string &path) : FPath(path)
    {
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) Fail("not a file");
        FFile.open(path, std::ios::binary);
        if (!FFile) Fail(std::string("cannot open (") + std::strerror(errno) + ")");
        FFile.seekg(0, std::ios::end);
        const std::streamoff end = FFile.tellg();
        FFile.seekg(0, std::ios::beg);
        if (end < 0 || !FFile) Fail("cannot read");
        FSize = static_cast<std::uint64_t>(end);
    }

    [[noreturn]] void Fail(const std::string &problem) const { throw ETrajectoryWeightsError(FPath + ": " + problem); }

    std::uint64_t Size() const { return FSize; }
    std::uint64_t Pos() const { return FPos; }

    void Need(std::uint64_t bytes, const std::string &what) const
    {
        if (FSize - FPos < bytes)
            Fail("truncated: " + what + " needs " + std::to_string(bytes) + " bytes at offset " + std::to_string(FPos) +
                 ", the file has " + std::to_string(FSize));
    }
    void Read(void *to, std::uint64_t bytes, const std::string &what)
    {
        Need(bytes, what);
        FFile.read(static_cast<char *>(to), static_cast<std::streamsize>(bytes));
        if (!FFile) Fail("cannot read " + what);
        FPos += bytes;
    }
    void Skip(std::uint64_t bytes, const std::string &what)
    {
        Need(bytes, what);
        FFile.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
        if (!FFile) Fail("cannot read " + what);
        FPos += bytes;
    }
    std::uint32_t U32(const std::string &what)
    {
        unsigned char b[4];
        Read(b, 4, what);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

private:
    std::string FPath;
    std::ifstream FFile;
    std::uint64_t FSize = 0;
    std::uint64_t FPos = 0;
};

TTrajectoryWeights Parse(const std::string &path, bool readValues)
{
    TReader r(path);
    constexpr std::uint64_t kHeaderBytes = sizeof kMagic + 9 * 4;
    if (r.Size() < kHeaderBytes)
        r.Fail("truncated: the header needs " + std::to_string(kHeaderBytes) + " bytes, the file has " +
               std::to_string(r.Size()));
    char magic[sizeof kMagic];
    r.Read(magic, sizeof magic, "the magic");
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) r.Fail("not a trajectory weights file (wrong magic)");
    const std::uint32_t version = r.U32("the version");
    if (version != kTrajectoryWeightsVersion)
        r.Fail("format version " + std::to_string(version) + ", this program reads version " +
               std::to_string(kTrajectoryWeightsVersion));

    TTrajectoryWeights w;
    TTrajectoryConfig &c = w.Config;
    std::uint32_t v[7];
    for (std::uint32_t &x : v) x = r.U32("the configuration");
    const auto within = [](std::uint32_t x, int hi) { return x >= 1 && x <= static_cast<std::uint32_t>(hi); };
    if (v[0] != static_cast<std::uint32_t>(kTrajectoryFeatures))
        r.Fail("the network takes " + std::to_string(v[0]) + " features per point, this program computes " +
               std::to_string(kTrajectoryFeatures));
    if (!within(v[1], kMaxSize) || !within(v[2], kMaxSize) || !within(v[3], kMaxSize) || !within(v[4], kMaxSize) ||
        !within(v[5], kMaxLayers))
        r.Fail("configuration out of bounds (channels " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
               std::to_string(v[3]) + ", hidden size " + std::to_string(v[4]) + ", layers " + std::to_string(v[5]) +
               ")");
    if (v[6] != static_cast<std::uint32_t>(kTrajectoryClasses))
        r.Fail("the network has " + std::to_string(v[6]) + " classes, this program reads " +
               std::to_string(kTrajectoryClasses));
    c.Features = static_cast<int>(v[0]);
    c.C1 = static_cast<int>(v[1]);
    c.C2 = static_cast<int>(v[2]);
    c.C3 = static_cast<int>(v[3]);
    c.Hidden = static_cast<int>(v[4]);
    c.Layers = static_cast<int>(v[5]);
    c.Classes = static_cast<int>(v[6]);

    const std::vector<TExpected> expected = ExpectedTensors(c);
    const std::uint32_t count = r.U32("the tensor count");
    if (count != expected.size())
        r.Fail(std::to_string(count) + " tensors, the configuration needs " + std::to_string(expected.size()));

    for (size_t i = 0; i < expected.size(); ++i) {
        const TExpected &e = expected[i];
        const std::string which = "tensor " + std::to_string(i + 1);
        const std::uint32_t nameLength = r.U32(which);
        if (nameLength > kMaxNameLength) r.Fail(which + " has a name of " + std::to_string(nameLength) + " bytes");
        std::string name(nameLength, '\0');
        r.Read(name.data(), nameLength, which);
        if (name != e.Name) r.Fail(which + " is \"" + name + "\", expected \"" + e.Name + "\"");
        const std::string what = "tensor \"" + name + "\"";
        const std::uint32_t dims = r.U32(what);
        if (dims != e.Shape.size())
            r.Fail(what + " has " + std::to_string(dims) + " dimensions, the configuration needs " +
                   ShapeText(e.Shape));
        std::vector<int> shape;
        bool match = true;
        for (std::uint32_t d = 0; d < dims; ++d) {
            const std::uint32_t n = r.U32(what);
            shape.push_back(n > static_cast<std::uint32_t>(kMaxSize * kKernel) ? -1 : static_cast<int>(n));
            match = match && shape.back() == e.Shape[d];
        }
        if (!match) r.Fail(what + " has shape " + ShapeText(shape) + ", the configuration needs " + ShapeText(e.Shape));
        std::uint64_t n = 1;
        for (int s : shape) n *= static_cast<std::uint64_t>(s);
        const std::uint64_t bytes = n * sizeof(float);
        TTrajectoryTensor t{name, shape, {}};
        if (readValues) {
            r.Need(bytes, what);
            t.Values.resize(static_cast<size_t>(n));
            r.Read(t.Values.data(), bytes, what);
            if constexpr (std::endian::native == std::endian::big)
                for (float &x : t.Values) {
                    const std::uint32_t u = std::bit_cast<std::uint32_t>(x);
                    x = std::bit_cast<float>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
                }
            for (float x : t.Values)
                if (!std::isfinite(x)) r.Fail(what + " holds a value that is not a finite number");
        } else {
            r.Skip(bytes, what);
        }
        w.Tensors.push_back(std::move(t));
    }
    if (r.Pos() != r.Size())
        r.Fail("wrong size: " + std::to_string(r.Size()) + " bytes, the weights end at " + std::to_string(r.Pos()));
    return w;
}

} // namespace

const TTrajectoryTensor &TTrajectoryWeights::Tensor(const std::string &name) const
{
    for (const TTrajectoryTensor &t : Tensors)
        if (t.Name == name) return t;
    throw std::out_of_range("no tensor \"" + name + "\" in the trajectory weights");
}

TTrajectoryWeights ReadTrajectoryWeights(const std::string &path) { return Parse(path, true); }

TTrajectoryConfig CheckTrajectoryWeightsFile(const std::string &path) { return Parse(path, false).Config; }
