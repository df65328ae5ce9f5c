#include "LocalServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *kLoopback = "127.0.0.1";

int boundSocket(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

std::string url(const char *scheme, int port, const std::string &path)
{
    return std::string(scheme) + kLoopback + ":" + std::to_string(port) + path;
}

// Waits up to `ms` for the socket to be readable; false when stopping or on time-out.
bool waitReadable(int fd, const std::atomic<bool> &stop, int ms)
{
    for (int waited = 0; waited < ms && !stop; waited += 20) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
}

} // namespace

TLocalHttpServer::TLocalHttpServer() : Http(*new httplib::Server), FServer(&Http) {}

TLocalHttpServer::TLocalHttpServer(const std::string &certFile, const std::string &keyFile)
    : Http(*new httplib::SSLServer(certFile.c_str(), keyFile.c_str())),
      FServer(&Http),
      FSecure(true)
{
    if (!Http.is_valid()) throw std::runtime_error("TLS server could not load its certificate");
}

TLocalHttpServer::~TLocalHttpServer()
{
    Http.stop();
    if (FThread.joinable()) FThread.join();
}

void TLocalHttpServer::Start()
{
    FPort = Http.bind_to_any_port(kLoopback);
    if (FPort <= 0) throw std::runtime_error("no free port");
    FThread = std::thread([this] { Http.listen_after_bind(); });
    while (!Http.is_running()) std::this_thread::yield();
}

std::string TLocalHttpServer::Url(const std::string &path) const
{
    return url(FSecure ? "https://" : "http://", FPort, path);
}

TRawServer::TRawServer(std::string response, bool holdOpen, TMode mode)
    : FResponse(std::move(response)),
      FHoldOpen(holdOpen)
{
    FListen = boundSocket(FPort);
    if (::listen(FListen, 8) != 0) throw std::runtime_error("listen failed");
    if (mode == TMode::Answer) FThread = std::thread([this] { Serve(); });
}

TRawServer::~TRawServer()
{
    FStop = true;
    if (FThread.joinable()) FThread.join();
    ::close(FListen);
}

std::string TRawServer::Url(const std::string &path) const { return url("http://", FPort, path); }

void TRawServer::Serve()
{
    while (!FStop) {
        if (!waitReadable(FListen, FStop, 1000)) continue;
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitReadable(fd, FStop, 5000)) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        for (std::size_t sent = 0; sent < FResponse.size();) {
            const ssize_t n = ::send(fd, FResponse.data() + sent, FResponse.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        while (FHoldOpen && !FStop) ::usleep(20000);
        ::close(fd);
    }
}

TRefusingPort::TRefusingPort() { FSocket = boundSocket(FPort); }

TRefusingPort::~TRefusingPort() { ::close(FSocket); }

std::string TRefusingPort::Url(const std::string &path) const { return url("http://", FPort, path); }
