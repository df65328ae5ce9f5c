#pragma once
// THttpGetter: fetches one URL with an HTTP GET request, synchronously, into memory or
// into a file, on libcurl's easy interface.
//
// A retrieval goes through these steps, and a failure in one of them ends it with the
// step's outcome (ErrorCode holds the libcurl result code, CURLcode, of the failure):
//   session     the transfer handle and its options      "Unable to Open Internet Session"
//   connection  resolving the host and connecting to it  "Unable to Open Internet Connection"
//   request     the address of the request               "Unable to Open HTTP Request"
//   send        secure handshake, request, waiting for   "Unable to Send HTTP Request"
//               the response headers
// Once the response headers are in:
//   status outside 200-299        false, Failed, ErrorCode the status, StatusText the
//                                 server's own reason phrase; the body is not read
//   OnHeaderReceived declines     false, not Failed, ErrorCode 0, "Retrieval Denied"
//   the body breaks off           false, Failed, ErrorCode 0, "Retrieval Interrupted"
//   the whole body arrived        true, not Failed, ErrorCode 0, StatusText empty
//
// Secure transfer is used when the URL begins with "https://". Server certificates are
// always verified against the system's trusted authorities (or CACertFile): a
// certificate that does not verify is a send failure and never retried without the
// check.
//
// Redirects are followed (up to 10); one from a secure address to a plain one never is.
// Cookies that servers set are kept for the getter's life and sent back with later
// requests; they are never written to disk. A proxy that the environment names
// (http_proxy, https_proxy, all_proxy, no_proxy) is used.
//
// Time-outs: connecting may take TimeOut seconds, and a transfer that moves no byte in
// either direction for TimeOut seconds is abandoned (CURLE_OPERATION_TIMEDOUT).
// TimeOut 0 sets no limit of its own.
//
// GetToFile writes the body to a temporary file beside the target and renames it over
// the target once the whole body has arrived, so a failed retrieval leaves any
// previous file untouched. Errors creating, writing or closing that file are raised as
// std::system_error. An exception thrown by one of the events abandons the transfer and
// reaches the caller of Get or GetToFile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class THttpGetter {
public:
    using TNotifyEvent = std::function<void(THttpGetter &sender)>;
    // Setting `retrieveDoc` to false declines the body.
    using THeaderReceivedEvent = std::function<void(THttpGetter &sender, int statusCode, bool &retrieveDoc)>;

    THttpGetter();
    ~THttpGetter();
    THttpGetter(const THttpGetter &) = delete;
    THttpGetter &operator=(const THttpGetter &) = delete;

    // ---- properties --------------------------------------------------------------
    std::string ApplicationName = "http generic"; // sent as the User-Agent
    int TimeOut = 30;                             // seconds; see above
    std::uint32_t BufferSize = 16384;             // size of each read (kept within libcurl's 1 KiB..10 MiB)
    std::uint16_t Port = 0;                       // 0: the one in the URL, else the scheme's default
    std::string ExtraHeaders;                     // header lines added to the request, separated by CR LF
    std::string Referrer;
    std::string PostData;   // a body sent with the GET request
    std::string CACertFile; // trusted authorities (PEM); empty: the system's

    TNotifyEvent OnIdle;                   // after every read of the body, including the last
    THeaderReceivedEvent OnHeaderReceived; // once the response headers are in

    const std::string &URL() const { return FURL; }
    // Stores the URL and parses it at once:
    //  - a leading "http://" or else "https://" (any case) is removed, then one trailing "/";
    //  - HostName: the text before the first "/" (all of it when there is none; a ":port"
    //    in it is used when Port is 0);
    //  - ObjectName: "/" and the rest, or empty when there is no "/";
    //  - BaseLocation: HostName, plus "/" and the folder part of ObjectName when it has one.
    // "http://server/updates/x.ini" gives server, /updates/x.ini and server/updates.
    void SetURL(const std::string &url);

    // ---- state -------------------------------------------------------------------
    const std::string &HostName() const { return FHostName; }
    const std::string &ObjectName() const { return FObjectName; }
    const std::string &BaseLocation() const { return FBaseLocation; }
    // The header blocks of the last retrieval that got a response, lines ending in CR LF
    // and the block in an empty line: the request as sent, the final response as received.
    const std::string &RequestHeaders() const { return FRequestHeaders; }
    const std::string &ResponseHeaders() const { return FResponseHeaders; }
    // The items of each request's "Cookie:" line, collected over all retrievals.
    const std::vector<std::string> &Cookies() const { return FCookies; }
    int ErrorCode() const { return FErrorCode; }
    const std::string &StatusText() const { return FStatusText; }
    bool Failed() const { return FFailed; }
    std::int64_t TotalBytes() const { return FTotalBytes; } // body bytes of the last retrieval

    // ---- operations --------------------------------------------------------------
    // Retrieves URL into memory; true only when the whole body arrived.
    bool Get();
    // Retrieves URL into `fileName`, created or replaced, byte for byte.
    bool GetToFile(const std::string &fileName);
    // Empties the body and clears StatusText, ErrorCode, Failed and TotalBytes; the
    // cookies and header blocks stay.
    void Reset();
    // The body of the last in-memory retrieval, exactly the bytes received.
    const std::string &Content() const { return FContent; }

    // The items of the first "Cookie:" line of a request header block (see Cookies).
    static std::vector<std::string> CookieItems(const std::string &requestHeaders);

private:
    struct TTransfer;
    struct TCookieJar;

    bool Retrieve(const std::string *fileName);
    void Fail(int code, const char *text);

    std::string FURL;
    std::string FHostName;
    std::string FObjectName;
    std::string FBaseLocation;
    bool FSecureScheme = false; // URL began with "https://"

    std::string FRequestHeaders;
    std::string FResponseHeaders;
    std::vector<std::string> FCookies;
    int FErrorCode = 0;
    std::string FStatusText;
    bool FFailed = false;
    std::int64_t FTotalBytes = 0;
    std::string FContent;

    std::unique_ptr<TCookieJar> FCookieJar;
};

// Texts of the outcomes.
inline constexpr const char *kTextNoSession = "Unable to Open Internet Session";
inline constexpr const char *kTextNoConnection = "Unable to Open Internet Connection";
inline constexpr const char *kTextNoRequest = "Unable to Open HTTP Request";
inline constexpr const char *kTextNotSent = "Unable to Send HTTP Request";
inline constexpr const char *kTextDenied = "Retrieval Denied";
inline constexpr const char *kTextInterrupted = "Retrieval Interrupted";
