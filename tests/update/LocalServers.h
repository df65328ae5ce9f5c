#pragma once
// HTTP servers on 127.0.0.1 for the update tests.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// A cpp-httplib server on a free loopback port. Register handlers on `Http`, then Start.
class TLocalHttpServer {
public:
    TLocalHttpServer();
    // Serves TLS with the given certificate and key (PEM files).
    TLocalHttpServer(const std::string &certFile, const std::string &keyFile);
    ~TLocalHttpServer();
    TLocalHttpServer(const TLocalHttpServer &) = delete;
    TLocalHttpServer &operator=(const TLocalHttpServer &) = delete;

    void Start();
    int Port() const { return FPort; }
    // "http://127.0.0.1:PORT" + path (https:// for a TLS server).
    std::string Url(const std::string &path) const;

    httplib::Server &Http;

private:
    std::unique_ptr<httplib::Server> FServer;
    bool FSecure = false;
    int FPort = 0;
    std::thread FThread;
};

// A bare socket server for answers cpp-httplib cannot give. Each connection gets
// `Response` once the request headers are in; then the connection is closed, or with
// `HoldOpen` kept open without another byte until the server goes.
class TRawServer {
public:
    enum class TMode { Answer, NeverAccept };
    explicit TRawServer(std::string response, bool holdOpen = false, TMode mode = TMode::Answer);
    ~TRawServer();
    TRawServer(const TRawServer &) = delete;
    TRawServer &operator=(const TRawServer &) = delete;

    int Port() const { return FPort; }
    std::string Url(const std::string &path) const;

private:
    void Serve();

    std::string FResponse;
    bool FHoldOpen;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A loopback port that refuses connections: bound, never listening, for the object's life.
class TRefusingPort {
public:
    TRefusingPort();
    ~TRefusingPort();
    TRefusingPort(const TRefusingPort &) = delete;
    TRefusingPort &operator=(const TRefusingPort &) = delete;
    std::string Url(const std::string &path) const;

private:
    int FSocket = -1;
    int FPort = 0;
};
