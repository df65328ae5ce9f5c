#include "HttpGetter.h"

#include "base/StrUtil.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

void initCurlOnce()
{
    static const bool initialized = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialized; // a failed start shows as a handle that cannot be made
}

constexpr long kMaxRedirects = 10;
constexpr std::size_t kMinBuffer = 1024;

// Redirect answers that libcurl follows when it has a Location.
bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isConnectionFailure(CURLcode rc)
{
    return rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_CONNECT;
}

bool hasHeader(const std::vector<std::string> &lines, std::string_view name)
{
    for (const auto &line : lines) {
        const auto colon = line.find(':');
        if (colon != std::string::npos && SameTextAscii(Trim(std::string_view(line).substr(0, colon)), name))
            return true;
    }
    return false;
}

struct TCurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct TSlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct TUrlDeleter {
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};

std::atomic<unsigned> gTempCounter{0};

} // namespace

// Cookies that servers set, kept for the getter's life and shared by its transfers.
struct THttpGetter::TCookieJar {
    CURLSH *Share = nullptr;
    TCookieJar() : Share(curl_share_init())
    {
        if (Share && curl_share_setopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK) {
            curl_share_cleanup(Share);
            Share = nullptr;
        }
    }
    ~TCookieJar()
    {
        if (Share) curl_share_cleanup(Share);
    }
    TCookieJar(const TCookieJar &) = delete;
    TCookieJar &operator=(const TCookieJar &) = delete;
};

// One retrieval: what the libcurl callbacks see and decide.
struct THttpGetter::TTransfer {
    using Clock = std::chrono::steady_clock;

    explicit TTransfer(THttpGetter &owner, const std::string *fileName) : Owner(owner), FileName(fileName) {}
    ~TTransfer() { DiscardFile(); }
    TTransfer(const TTransfer &) = delete;
    TTransfer &operator=(const TTransfer &) = delete;

    THttpGetter &Owner;
    const std::string *FileName; // null: into memory
    CURL *Curl = nullptr;
    Clock::time_point LastActivity = Clock::now();

    std::string RequestBlock;
    bool RequestAnswered = false; // a response began after RequestBlock went out

    std::string Block; // the response header block being received
    int BlockStatus = 0;
    std::string BlockReason;
    bool BlockHasLocation = false;

    bool HaveFinal = false; // the final response's headers are complete
    std::string FinalBlock;
    int FinalStatus = 0;
    std::string FinalReason;

    bool Connected = false;
    bool HeadersHandled = false;
    bool ReadBody = false;
    bool TimedOut = false;
    std::exception_ptr Error; // thrown by an event or by the file

    int Fd = -1;
    std::string TempName;

    void Touch() { LastActivity = Clock::now(); }

    // The response headers are in: the header blocks, the cookies, the owner's say, and
    // what the status means.
    void HandleHeaders()
    {
        HeadersHandled = true;
        Owner.FResponseHeaders = FinalBlock;
        Owner.FRequestHeaders = RequestBlock;
        for (auto &item : CookieItems(RequestBlock)) Owner.FCookies.push_back(std::move(item));
        bool retrieveDoc = true;
        if (Owner.OnHeaderReceived) Owner.OnHeaderReceived(Owner, FinalStatus, retrieveDoc);
        if (FinalStatus < 200 || FinalStatus > 299) {
            Owner.FErrorCode = FinalStatus;
            Owner.FStatusText = FinalReason;
            Owner.FFailed = true;
        } else if (!retrieveDoc) {
            Owner.FStatusText = kTextDenied;
            Owner.FFailed = false;
        } else {
            ReadBody = true;
            if (FileName) OpenFile();
        }
    }

    void OpenFile()
    {
        const std::filesystem::path target(*FileName);
        const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
        for (int attempt = 0; attempt < 100 && Fd < 0; ++attempt) {
            TempName = (dir / ("." + target.filename().string() + ".part-" + std::to_string(getpid()) + "-" +
                               std::to_string(gTempCounter++)))
                           .string();
            Fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (Fd < 0 && errno != EEXIST) break;
        }
        if (Fd < 0) {
            TempName.clear();
            throw std::system_error(errno, std::generic_category(), "Cannot create file \"" + *FileName + "\"");
        }
    }

    void WriteFile(const char *data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(Fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), "Cannot write file \"" + *FileName + "\"");
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    // The whole body is in the temporary file: it takes the target's place.
    void CommitFile()
    {
        if (Fd < 0) return;
        const int fd = Fd;
        Fd = -1;
        const bool synced = ::fsync(fd) == 0;
        int err = synced ? 0 : errno;
        if (::close(fd) != 0 && synced) err = errno;
        if (err != 0) {
            ::unlink(TempName.c_str());
            throw std::system_error(err, std::generic_category(), "Cannot close file \"" + *FileName + "\"");
        }
        if (::rename(TempName.c_str(), FileName->c_str()) != 0) {
            err = errno;
            ::unlink(TempName.c_str());
            throw std::system_error(err, std::generic_category(), "Cannot create file \"" + *FileName + "\"");
        }
        TempName.clear();
    }

    void DiscardFile()
    {
        if (Fd >= 0) {
            ::close(Fd);
            Fd = -1;
            ::unlink(TempName.c_str());
        }
    }

    // ---- libcurl callbacks ----

    static int onDebug(CURL *, curl_infotype type, char *data, std::size_t size, void *userp)
    {
        auto &t = *static_cast<TTransfer *>(userp);
        if (type == CURLINFO_TEXT) return 0;
        t.Touch();
        if (type == CURLINFO_HEADER_OUT) {
            if (t.RequestAnswered) {
                t.RequestBlock.clear();
                t.RequestAnswered = false;
            }
            t.RequestBlock.append(data, size);
        } else if (type == CURLINFO_HEADER_IN) {
            t.RequestAnswered = true;
        }
        return 0;
    }

    static std::size_t onHeader(char *buffer, std::size_t size, std::size_t nitems, void *userp)
    {
        auto &t = *static_cast<TTransfer *>(userp);
        const std::size_t bytes = size * nitems;
        t.Touch();
        if (t.Error) return 0;
        const std::string_view line(buffer, bytes);
        if (line.substr(0, 5) == "HTTP/") {
            t.Block.assign(line);
            t.BlockHasLocation = false;
            t.BlockStatus = 0;
            t.BlockReason.clear();
            const auto sp = line.find(' ');
            if (sp != std::string_view::npos) {
                std::string_view rest = line.substr(sp + 1);
                while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
                std::size_t digits = 0;
                while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
                for (std::size_t i = 0; i < digits; ++i) t.BlockStatus = t.BlockStatus * 10 + (rest[i] - '0');
                rest.remove_prefix(digits);
                if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
                t.BlockReason.assign(rest);
            }
            return bytes;
        }
        t.Block.append(line);
        if (StartsWithTextAscii(line, "location:")) t.BlockHasLocation = true;
        if (line == "\r\n" || line == "\n") {
            const bool redirected = t.BlockHasLocation && isFollowedRedirect(t.BlockStatus);
            if (t.BlockStatus >= 200 && !redirected) {
                t.HaveFinal = true;
                t.FinalBlock = t.Block;
                t.FinalStatus = t.BlockStatus;
                t.FinalReason = t.BlockReason;
            }
        }
        return bytes;
    }

    static std::size_t onWrite(char *ptr, std::size_t size, std::size_t nmemb, void *userp)
    {
        auto &t = *static_cast<TTransfer *>(userp);
        const std::size_t bytes = size * nmemb;
        t.Touch();
        if (t.Error) return CURL_WRITEFUNC_ERROR;
        try {
            if (!t.HeadersHandled) {
                if (!t.HaveFinal) { // a body without a status line of its own
                    long code = 0;
                    curl_easy_getinfo(t.Curl, CURLINFO_RESPONSE_CODE, &code);
                    t.FinalStatus = static_cast<int>(code);
                    t.FinalBlock = t.Block;
                    t.FinalReason = t.BlockReason;
                    t.HaveFinal = true;
                }
                t.HandleHeaders();
            }
            if (!t.ReadBody) return CURL_WRITEFUNC_ERROR; // the body is not wanted
            t.Owner.FTotalBytes += static_cast<std::int64_t>(bytes);
            if (bytes > 0) {
                if (t.FileName) {
                    t.WriteFile(ptr, bytes);
                } else {
                    t.Owner.FContent.append(ptr, bytes);
                    std::this_thread::yield();
                }
            }
            if (t.Owner.OnIdle) t.Owner.OnIdle(t.Owner);
        } catch (...) {
            t.Error = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }

    static int onProgress(void *userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto &t = *static_cast<TTransfer *>(userp);
        if (t.Error) return 1;
        if (t.Owner.TimeOut > 0 && Clock::now() - t.LastActivity >= std::chrono::seconds(t.Owner.TimeOut)) {
            t.TimedOut = true;
            return 1;
        }
        return 0;
    }

    static int onConnected(void *userp, char *, char *, int, int)
    {
        auto &t = *static_cast<TTransfer *>(userp);
        t.Touch();
        t.Connected = true;
        return CURL_PREREQFUNC_OK;
    }
};

THttpGetter::THttpGetter() = default;
THttpGetter::~THttpGetter() = default;

void THttpGetter::SetURL(const std::string &url)
{
    FURL = url;
    FHostName.clear();
    FObjectName.clear();
    FBaseLocation.clear();
    FSecureScheme = false;

    std::string copy = url;
    if (StartsWithTextAscii(copy, "http://")) {
        copy.erase(0, 7);
    } else if (StartsWithTextAscii(copy, "https://")) {
        copy.erase(0, 8);
        FSecureScheme = true;
    }
    if (copy.empty()) return;
    if (copy.back() == '/') copy.pop_back();

    const auto slash = copy.find('/');
    if (slash == std::string::npos) {
        FHostName = copy;
        FBaseLocation = FHostName;
        return;
    }
    FHostName = copy.substr(0, slash);
    FObjectName = copy.substr(slash + 1);
    const auto last = FObjectName.rfind('/');
    FBaseLocation = last == std::string::npos ? FHostName : FHostName + "/" + FObjectName.substr(0, last);
    FObjectName.insert(0, "/");
}

void THttpGetter::Reset()
{
    FContent.clear();
    FStatusText.clear();
    FErrorCode = 0;
    FFailed = false;
    FTotalBytes = 0;
}

bool THttpGetter::Get() { return Retrieve(nullptr); }

bool THttpGetter::GetToFile(const std::string &fileName) { return Retrieve(&fileName); }

void THttpGetter::Fail(int code, const char *text)
{
    FErrorCode = code;
    FFailed = true;
    FStatusText = text;
}

std::vector<std::string> THttpGetter::CookieItems(const std::string &requestHeaders)
{
    std::vector<std::string> items;
    for (const auto &line : SplitLines(requestHeaders)) {
        const std::string trimmed = Trim(line);
        if (!StartsWithTextAscii(trimmed, "Cookie:")) continue;
        std::string text = Trim(std::string_view(trimmed).substr(7));
        while (!text.empty()) {
            const auto semi = text.find(';');
            if (semi == std::string::npos) {
                items.push_back(Trim(text));
                break;
            }
            items.push_back(Trim(std::string_view(text).substr(0, semi)));
            text.erase(0, semi + 1);
        }
        break; // only the first Cookie line counts
    }
    return items;
}

bool THttpGetter::Retrieve(const std::string *fileName)
{
    Reset();
    initCurlOnce();

    const bool secure = FSecureScheme;

    TTransfer t(*this, fileName);

    // What the transfer handle points to goes after it.
    std::unique_ptr<CURLU, TUrlDeleter> url;
    std::unique_ptr<curl_slist, TSlistDeleter> headers;

    // ---- session ----
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        Fail(CURLE_FAILED_INIT, kTextNoSession);
        return false;
    }
    t.Curl = curl.get();
    if (!FCookieJar) FCookieJar = std::make_unique<TCookieJar>();
    if (!FCookieJar->Share) {
        FCookieJar.reset();
        Fail(CURLE_OUT_OF_MEMORY, kTextNoSession);
        return false;
    }

    CURL *c = curl.get();
    CURLcode rc = CURLE_OK;
    auto set = [&rc](CURLcode r) {
        if (rc == CURLE_OK) rc = r;
    };
    set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    set(curl_easy_setopt(c, CURLOPT_USERAGENT, ApplicationName.c_str()));
    if (TimeOut > 0) set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TimeOut) * 1000L));
    const std::size_t buffer = std::clamp<std::size_t>(BufferSize, kMinBuffer, CURL_MAX_READ_SIZE);
    set(curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(buffer)));
    set(curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
    set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!CACertFile.empty()) set(curl_easy_setopt(c, CURLOPT_CAINFO, CACertFile.c_str()));
    set(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects));
    set(curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
    set(curl_easy_setopt(c, CURLOPT_SHARE, FCookieJar->Share));
    set(curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""));
    set(curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &TTransfer::onDebug));
    set(curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t));
    set(curl_easy_setopt(c, CURLOPT_VERBOSE, 1L));
    set(curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TTransfer::onHeader));
    set(curl_easy_setopt(c, CURLOPT_HEADERDATA, &t));
    set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TTransfer::onWrite));
    set(curl_easy_setopt(c, CURLOPT_WRITEDATA, &t));
    set(curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TTransfer::onProgress));
    set(curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t));
    set(curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &TTransfer::onConnected));
    set(curl_easy_setopt(c, CURLOPT_PREREQDATA, &t));
    if (rc != CURLE_OK) {
        Fail(rc, kTextNoSession);
        return false;
    }

    // ---- connection ----
    if (FHostName.empty()) {
        Fail(CURLE_URL_MALFORMAT, kTextNoConnection);
        return false;
    }

    // ---- request ----
    url.reset(curl_url());
    if (!url) {
        Fail(CURLE_OUT_OF_MEMORY, kTextNoRequest);
        return false;
    }
    const std::string address =
        std::string(secure ? "https://" : "http://") + FHostName + (FObjectName.empty() ? "/" : FObjectName);
    bool urlOk = curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    if (urlOk && Port != 0)
        urlOk = curl_url_set(url.get(), CURLUPART_PORT, std::to_string(Port).c_str(), 0) == CURLUE_OK;
    if (!urlOk) {
        Fail(CURLE_URL_MALFORMAT, kTextNoRequest);
        return false;
    }
    set(curl_easy_setopt(c, CURLOPT_CURLU, url.get()));

    std::vector<std::string> lines;
    for (auto &line : SplitLines(ExtraHeaders))
        if (!Trim(line).empty()) lines.push_back(std::move(line));
    if (!PostData.empty()) {
        // A body goes with the GET as it is: no form type of libcurl's, no waiting for 100 Continue.
        if (!hasHeader(lines, "Content-Type")) lines.emplace_back("Content-Type:");
        if (!hasHeader(lines, "Expect")) lines.emplace_back("Expect:");
        set(curl_easy_setopt(c, CURLOPT_POSTFIELDS, PostData.data()));
        set(curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(PostData.size())));
        set(curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "GET"));
    }
    for (const auto &line : lines) {
        curl_slist *next = curl_slist_append(headers.get(), line.c_str());
        if (!next) {
            set(CURLE_OUT_OF_MEMORY);
            break;
        }
        (void)headers.release();
        headers.reset(next);
    }
    if (headers) set(curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()));
    if (!Referrer.empty()) set(curl_easy_setopt(c, CURLOPT_REFERER, Referrer.c_str()));
    if (rc != CURLE_OK) {
        Fail(rc, kTextNoRequest);
        return false;
    }

    // ---- send, headers, body ----
    rc = curl_easy_perform(c);
    if (t.TimedOut) rc = CURLE_OPERATION_TIMEDOUT;
    if (t.Error) std::rethrow_exception(t.Error);

    if (!t.HeadersHandled && t.HaveFinal) t.HandleHeaders(); // no body came after the headers
    if (!t.HeadersHandled) {
        if (rc == CURLE_OK) rc = CURLE_GOT_NOTHING;
        if (isConnectionFailure(rc) || (rc == CURLE_OPERATION_TIMEDOUT && !t.Connected)) Fail(rc, kTextNoConnection);
        else if (rc == CURLE_URL_MALFORMAT) Fail(rc, kTextNoRequest);
        else Fail(rc, kTextNotSent);
        return false;
    }
    if (!t.ReadBody) return false; // refused status or declined: the outcome is set

    if (OnIdle) OnIdle(*this); // the read that ended the body
    if (rc != CURLE_OK) {
        t.DiscardFile();
        Fail(0, kTextInterrupted);
        return false;
    }
    t.CommitFile();
    FFailed = false;
    FStatusText.clear();
    return true;
}
