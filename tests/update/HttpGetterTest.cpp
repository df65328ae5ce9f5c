#include "update/HttpGetter.h"

#include "LocalServers.h"
#include "common/TempDir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>

namespace fs = std::filesystem;

namespace {

const std::string kDataDir = QV_TEST_DATA_DIR "/update";

std::string binaryBody(std::size_t size)
{
    std::mt19937 rng(7);
    std::string s(size, '\0');
    for (auto &c : s) c = static_cast<char>(rng() & 0xFF);
    s[0] = '\0'; // NUL bytes at both ends and inside
    s[size / 2] = '\0';
    s[size - 1] = '\0';
    return s;
}

// Entries of a folder other than `keep`: what a retrieval left behind.
std::vector<std::string> otherFiles(const fs::path &dir, const std::string &keep)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().filename() != keep) names.push_back(e.path().filename().string());
    return names;
}

// Proxies of the environment would send loopback requests elsewhere.
class HttpGetterTest : public ::testing::Test {
protected:
    HttpGetterTest()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            Env.unset(name);
    }
    ScopedEnv Env;
};

} // namespace

TEST(HttpGetterUrl, ParsesHostObjectAndBaseLocation)
{
    struct Case {
        const char *url, *host, *object, *base;
    };
    const Case cases[] = {
        {"http://server/updates/x.ini", "server", "/updates/x.ini", "server/updates"},
        {"http://server/", "server", "", "server"},
        {"http://server", "server", "", "server"},
        {"server/a/b/c.txt", "server", "/a/b/c.txt", "server/a/b"},
        {"HTTPS://Host.Example/dir/", "Host.Example", "/dir", "Host.Example"},
        {"https://host/a/b/", "host", "/a/b", "host/a"},
        {"http://127.0.0.1:8080/u/x.ini", "127.0.0.1:8080", "/u/x.ini", "127.0.0.1:8080/u"},
        {"http://", "", "", ""},
        {"", "", "", ""},
    };
    THttpGetter g;
    g.SetURL("http://previous/a/b"); // every parse starts afresh
    for (const auto &c : cases) {
        g.SetURL(c.url);
        EXPECT_EQ(g.URL(), c.url);
        EXPECT_EQ(g.HostName(), c.host) << c.url;
        EXPECT_EQ(g.ObjectName(), c.object) << c.url;
        EXPECT_EQ(g.BaseLocation(), c.base) << c.url;
    }
}

TEST(HttpGetterProperties, ValuesAfterConstruction)
{
    THttpGetter g;
    EXPECT_EQ(g.ApplicationName, "http generic");
    EXPECT_EQ(g.TimeOut, 30);
    EXPECT_EQ(g.BufferSize, 16384u);
    EXPECT_EQ(g.Port, 0);
    EXPECT_FALSE(g.OnIdle || g.OnHeaderReceived);
    EXPECT_TRUE(g.URL().empty() && g.ExtraHeaders.empty() && g.Referrer.empty() && g.PostData.empty());
    EXPECT_TRUE(g.Cookies().empty() && g.Content().empty() && g.StatusText().empty());
    EXPECT_EQ(g.ErrorCode(), 0);
    EXPECT_FALSE(g.Failed());
}

TEST(HttpGetterCookies, ItemsOfTheFirstCookieLine)
{
    struct Case {
        const char *headers;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nCookie: a=1; b=2\r\nCookie: z=9\r\n\r\n", {"a=1", "b=2"}},
        {"GET / HTTP/1.1\r\n  cookie:x=1;\r\n\r\n", {"x=1"}},
        {"GET / HTTP/1.1\r\nCookie: a=1; ;b\r\n\r\n", {"a=1", "", "b"}},
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(THttpGetter::CookieItems(c.headers), c.items) << c.headers;
}

TEST_F(HttpGetterTest, WholeBodyInMemoryAndToAFile)
{
    const std::string body = binaryBody(100000); // several reads
    TLocalHttpServer server;
    server.Http.Get("/data.bin", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(body, "application/octet-stream");
    });
    server.Start();

    THttpGetter g;
    g.BufferSize = 4096;
    int idles = 0, headerStatus = 0;
    g.OnIdle = [&](THttpGetter &) { ++idles; };
    g.OnHeaderReceived = [&](THttpGetter &, int status, bool &retrieve) {
        EXPECT_TRUE(retrieve);
        headerStatus = status;
    };
    g.SetURL(server.Url("/data.bin"));

    ASSERT_TRUE(g.Get()) << g.StatusText();
    EXPECT_FALSE(g.Failed());
    EXPECT_EQ(g.ErrorCode(), 0);
    EXPECT_EQ(g.StatusText(), "");
    EXPECT_EQ(g.Content(), body);
    EXPECT_EQ(g.TotalBytes(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(headerStatus, 200);
    EXPECT_GE(idles, 3); // after each read and after the last
    EXPECT_EQ(g.RequestHeaders().rfind("GET /data.bin HTTP/1.1\r\n", 0), 0u) << g.RequestHeaders();
    EXPECT_NE(g.RequestHeaders().find("\r\nUser-Agent: http generic\r\n"), std::string::npos);
    EXPECT_EQ(g.RequestHeaders().substr(g.RequestHeaders().size() - 4), "\r\n\r\n");
    EXPECT_EQ(g.ResponseHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << g.ResponseHeaders();

    TempDir dir;
    const std::string file = dir.write("out.bin", "old contents");
    ASSERT_TRUE(g.GetToFile(file)) << g.StatusText();
    EXPECT_EQ(ReadFileText(file), body);
    EXPECT_TRUE(g.Content().empty());
    EXPECT_EQ(g.TotalBytes(), static_cast<std::int64_t>(body.size()));
    EXPECT_TRUE(otherFiles(dir.path(), "out.bin").empty());
}

TEST_F(HttpGetterTest, RefusedStatusKeepsTheServersTextAndReadsNoBody)
{
    TLocalHttpServer server;
    server.Http.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        res.set_content(std::string(1 << 20, 'x'), "text/plain");
    });
    server.Start();
    THttpGetter g;
    int idles = 0;
    g.OnIdle = [&](THttpGetter &) { ++idles; };
    g.SetURL(server.Url("/missing"));
    EXPECT_FALSE(g.Get());
    EXPECT_TRUE(g.Failed());
    EXPECT_EQ(g.ErrorCode(), 404);
    EXPECT_EQ(g.StatusText(), "Not Found");
    EXPECT_EQ(g.TotalBytes(), 0);
    EXPECT_TRUE(g.Content().empty());
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(g.ResponseHeaders().rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);

    // A file is neither created nor replaced.
    TempDir dir;
    const std::string file = dir.write("keep.txt", "previous");
    EXPECT_FALSE(g.GetToFile(file));
    EXPECT_EQ(ReadFileText(file), "previous");
    EXPECT_TRUE(otherFiles(dir.path(), "keep.txt").empty());

    // The reason phrase is the server's own.
    TRawServer raw("HTTP/1.1 503 Try Again Later\r\nContent-Length: 0\r\n\r\n");
    g.SetURL(raw.Url("/"));
    EXPECT_FALSE(g.Get());
    EXPECT_EQ(g.ErrorCode(), 503);
    EXPECT_EQ(g.StatusText(), "Try Again Later");
}

TEST_F(HttpGetterTest, DeclinedBodyIsDeniedWithoutError)
{
    TLocalHttpServer server;
    server.Http.Get("/doc",
                    [](const httplib::Request &, httplib::Response &res) { res.set_content("hello", "text/plain"); });
    server.Start();
    THttpGetter g;
    g.OnHeaderReceived = [](THttpGetter &, int, bool &retrieve) { retrieve = false; };
    g.SetURL(server.Url("/doc"));
    EXPECT_FALSE(g.Get());
    EXPECT_FALSE(g.Failed());
    EXPECT_EQ(g.ErrorCode(), 0);
    EXPECT_EQ(g.StatusText(), "Retrieval Denied");
    EXPECT_TRUE(g.Content().empty());
    EXPECT_EQ(g.TotalBytes(), 0);
}

TEST_F(HttpGetterTest, FailuresBeforeAnyResponse)
{
    THttpGetter g;

    TRefusingPort refusing;
    g.SetURL(refusing.Url("/x"));
    EXPECT_FALSE(g.Get());
    EXPECT_TRUE(g.Failed());
    EXPECT_EQ(g.StatusText(), "Unable to Open Internet Connection");
    EXPECT_EQ(g.ErrorCode(), CURLE_COULDNT_CONNECT);

    g.SetURL("");
    EXPECT_FALSE(g.Get());
    EXPECT_EQ(g.StatusText(), "Unable to Open Internet Connection");

    g.SetURL("http://127.0.0.1:1/a b"); // not an address libcurl takes
    EXPECT_FALSE(g.Get());
    EXPECT_EQ(g.StatusText(), "Unable to Open HTTP Request");
    EXPECT_EQ(g.ErrorCode(), CURLE_URL_MALFORMAT);
}

TEST_F(HttpGetterTest, ServerThatNeverAnswersTimesOut)
{
    TRawServer silent("", false, TRawServer::TMode::NeverAccept); // the connection is made, nothing comes back
    THttpGetter g;
    g.TimeOut = 1;
    g.SetURL(silent.Url("/x"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(g.Get());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(g.Failed());
    EXPECT_EQ(g.StatusText(), "Unable to Send HTTP Request");
    EXPECT_EQ(g.ErrorCode(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(10)); // the default would be 30
}

TEST_F(HttpGetterTest, BodyThatBreaksOffIsInterrupted)
{
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    const std::string part(100, 'p');
    TempDir dir;
    const std::string file = dir.write("keep.txt", "previous");

    // The server closes the connection after 100 of 1000 bytes.
    {
        TRawServer closing(head + part);
        THttpGetter g;
        int idles = 0;
        g.OnIdle = [&](THttpGetter &) { ++idles; };
        g.SetURL(closing.Url("/x"));
        EXPECT_FALSE(g.Get());
        EXPECT_TRUE(g.Failed());
        EXPECT_EQ(g.StatusText(), "Retrieval Interrupted");
        EXPECT_EQ(g.ErrorCode(), 0);
        EXPECT_EQ(g.TotalBytes(), 100);
        EXPECT_GE(idles, 2); // the chunk and the failed read

        EXPECT_FALSE(g.GetToFile(file));
        EXPECT_EQ(g.StatusText(), "Retrieval Interrupted");
        EXPECT_EQ(ReadFileText(file), "previous");
        EXPECT_TRUE(otherFiles(dir.path(), "keep.txt").empty());
    }
    // The server keeps the connection open and sends nothing more.
    {
        TRawServer stalling(head + part, true);
        THttpGetter g;
        g.TimeOut = 1;
        g.SetURL(stalling.Url("/x"));
        EXPECT_FALSE(g.Get());
        EXPECT_EQ(g.StatusText(), "Retrieval Interrupted");
        EXPECT_EQ(g.TotalBytes(), 100);
    }
}

TEST_F(HttpGetterTest, CookiesOfSuccessiveRequestsAccumulate)
{
    std::mutex m;
    std::vector<std::string> received;
    TLocalHttpServer server;
    server.Http.Get("/login", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.set_content("in", "text/plain");
    });
    server.Http.Get("/page", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(m);
        received.push_back(req.get_header_value("Cookie"));
        res.set_content("page", "text/plain");
    });
    server.Start();

    THttpGetter g;
    g.SetURL(server.Url("/login"));
    ASSERT_TRUE(g.Get());
    EXPECT_TRUE(g.Cookies().empty()); // that request carried none

    g.SetURL(server.Url("/page")); // the server's cookie goes back to it
    ASSERT_TRUE(g.Get());
    EXPECT_EQ(g.Cookies(), std::vector<std::string>{"session=abc"});
    ASSERT_TRUE(g.Get());
    EXPECT_EQ(g.Cookies(), (std::vector<std::string>{"session=abc", "session=abc"}));
    g.Reset();
    EXPECT_EQ(g.Cookies().size(), 2u); // Reset keeps them

    // A cookie of the caller's own header lines counts too.
    THttpGetter other;
    other.ExtraHeaders = "Cookie: a=1; b=2";
    other.SetURL(server.Url("/page"));
    ASSERT_TRUE(other.Get());
    EXPECT_EQ(other.Cookies(), (std::vector<std::string>{"a=1", "b=2"}));

    std::lock_guard lock(m);
    EXPECT_EQ(received, (std::vector<std::string>{"session=abc", "session=abc", "a=1; b=2"}));
}

TEST_F(HttpGetterTest, RedirectsAreFollowed)
{
    TLocalHttpServer server;
    server.Http.Get("/old", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/new"); });
    server.Http.Get("/new",
                    [](const httplib::Request &, httplib::Response &res) { res.set_content("moved", "text/plain"); });
    server.Start();

    THttpGetter g;
    g.SetURL(server.Url("/old"));
    ASSERT_TRUE(g.Get());
    EXPECT_EQ(g.Content(), "moved");
    EXPECT_EQ(g.ResponseHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(g.RequestHeaders().rfind("GET /new HTTP/1.1\r\n", 0), 0u);
}

TEST_F(HttpGetterTest, RequestCarriesTheExtrasAsSet)
{
    std::mutex m;
    httplib::Request seen;
    TLocalHttpServer server;
    server.Http.Get("/echo", [&](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(m);
        seen = req;
        res.set_content("ok", "text/plain");
    });
    server.Start();

    THttpGetter g;
    g.ApplicationName = "Quorvane test";
    g.Referrer = "http://referrer.test/";
    g.ExtraHeaders = "X-One: 1\r\nX-Two: 2\r\n";
    g.PostData = std::string("a\0b", 3);
    g.SetURL(server.Url("/echo"));
    ASSERT_TRUE(g.Get()) << g.StatusText();

    std::lock_guard lock(m);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.get_header_value("Content-Length"), "3"); // the body goes with the GET (the server reads none)
    EXPECT_EQ(seen.get_header_value("User-Agent"), "Quorvane test");
    EXPECT_EQ(seen.get_header_value("Referer"), "http://referrer.test/");
    EXPECT_EQ(seen.get_header_value("X-One"), "1");
    EXPECT_EQ(seen.get_header_value("X-Two"), "2");
    EXPECT_FALSE(seen.has_header("Content-Type"));
}

TEST_F(HttpGetterTest, SecureTransferVerifiesTheCertificate)
{
    TLocalHttpServer server(kDataDir + "/loopback-cert.pem", kDataDir + "/loopback-key.pem");
    server.Http.Get("/doc",
                    [](const httplib::Request &, httplib::Response &res) { res.set_content("secret", "text/plain"); });
    server.Start();

    THttpGetter g;
    g.SetURL(server.Url("/doc")); // https://127.0.0.1:PORT/doc
    EXPECT_FALSE(g.Get());        // a certificate of no trusted authority: no second try without the check
    EXPECT_TRUE(g.Failed());
    EXPECT_EQ(g.StatusText(), "Unable to Send HTTP Request");
    EXPECT_EQ(g.ErrorCode(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(g.Content().empty());

    g.CACertFile = kDataDir + "/loopback-cert.pem";
    ASSERT_TRUE(g.Get()) << g.StatusText();
    EXPECT_EQ(g.Content(), "secret");
}

TEST_F(HttpGetterTest, FileAndEventErrorsReachTheCaller)
{
    TLocalHttpServer server;
    server.Http.Get("/doc",
                    [](const httplib::Request &, httplib::Response &res) { res.set_content("body", "text/plain"); });
    server.Start();
    TempDir dir;

    THttpGetter g;
    g.SetURL(server.Url("/doc"));
    EXPECT_THROW(g.GetToFile((dir.path() / "no-such-folder" / "f.txt").string()), std::system_error);

    g.OnIdle = [](THttpGetter &) { throw std::runtime_error("stop"); };
    const std::string file = dir.write("f.txt", "previous");
    EXPECT_THROW(g.GetToFile(file), std::runtime_error);
    EXPECT_EQ(ReadFileText(file), "previous");
    EXPECT_TRUE(otherFiles(dir.path(), "f.txt").empty());
}
