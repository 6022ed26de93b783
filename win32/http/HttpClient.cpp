/*
 * Performs synchronous HTTP exchanges through libcurl's easy interface. The constructor configures
 * a session handle once; send duplicates it, gathers each reply into a Hop through the callbacks
 * and loops over redirects until a final reply arrives. The Response shares the duplicated handle,
 * because the status code is read from it later, and takes over the body. A failure before the
 * final headers throws from send, while a later one is stored in the Response and surfaces in
 * readBody.
 */
#include "win32/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "foundation/base/TextConversion.h"

namespace nimbhttp {
namespace {

CURL* curlOf(const std::shared_ptr<_Handle>& handle) {
    return static_cast<CURL*>(handle->get());
}

// Initialises libcurl once per process, even when several threads create clients together. The
// result is remembered, so after a failed start every later client fails too.
bool startLibrary() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return started;
}

// What one hop of an exchange collects through libcurl's callbacks.
struct Hop {
    CURL* curl = nullptr;
    std::vector<uint8_t> body;
    bool headersDone = false;  // the final (non-1xx) reply's headers have all arrived
    bool tooLarge = false;
};

// libcurl delivers one header line per call, and an empty line ends a block. An interim 100 reply
// ends its block with a code below 200 and is passed over; the 200 block that follows sets the
// flag. Returning less than the full size would abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200) hop.headersDone = true;
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    const size_t bytes = size * count;
    // The body never exceeds the limit, so this subtraction cannot wrap, whereas adding the sizes
    // could. With a limit of 10 and 8 bytes held, a chunk of 3 is refused because 3 > 2.
    if (bytes > marqo::limits::kHttpMaxBodyBytes - hop.body.size()) {
        hop.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    hop.body.insert(hop.body.end(), data, data + bytes);
    return bytes;
}

// libcurl's progress callback: a non-zero answer aborts the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& abort = *static_cast<const std::function<bool()>*>(user);
    return abort() ? 1 : 0;
}

// Other 3xx codes, such as 304, go back to the caller as the final reply.
bool isRedirect(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
}

// The whole URL for libcurl; false when it cannot name a connection.
bool buildUrl(const Url& url, std::string& out) {
    if (url.port < 1 || url.port > 65535 || url.host.empty()) return false;
    std::string path = marqo::utf8FromWide(url.path);
    // A path may begin with a query: "?q=1" becomes "/?q=1", which keeps it apart from the port
    // number.
    if (!path.empty() && path[0] != '/') path.insert(path.begin(), '/');
    out = std::string(url.scheme == Url::kHttps ? "https://" : "http://") + marqo::utf8FromWide(url.host) +
          ":" + std::to_string(url.port) + path;
    // Parsed just to learn whether libcurl accepts the URL; the parts are thrown away.
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    const bool ok = curl_url_set(parsed, CURLUPART_URL, out.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(parsed);
    return ok;
}

// The handle is reused from hop to hop, so the method is first reset to a plain GET. Without that,
// a POST or a custom verb would survive a redirect that turns the request into a GET.
void setMethod(CURL* curl, Method method) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    switch (method) {
        case Method::GET:
            break;
        case Method::POST:
            // An explicit empty body; without it libcurl would try to read the POST data through
            // its read callback.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
            break;
        case Method::PUT:
            // Replaces just the verb of a GET, so no upload is started and no body is sent.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case Method::OPTIONS:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "OPTIONS");
            break;
        default:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "UNKNOWN");
            break;
    }
}

}  // namespace

_Handle::~_Handle() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

HttpClient::HttpClient(const std::wstring& userAgent, HttpClientOptions options)
    : options_(std::move(options)) {
    if (!startLibrary()) throw HttpClientCreateException();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) throw HttpClientCreateException();
    // Owned from here on, so the throw below still frees the handle.
    session_ = std::make_shared<_Handle>(curl);

    // The session's handle is the template every request is copied from.
    const std::string agent = marqo::utf8FromWide(userAgent);
    bool ok = curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which matters when requests run on a
    // worker thread.
    ok &= curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok &= curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;  // followed here, see send
    ok &= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // 2 requires the certificate to match the host name.
    ok &= curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok &=
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options_.connectTimeout.count())) == CURLE_OK;
    if (!options_.caFile.empty())
        ok &= curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str()) == CURLE_OK;
    if (!ok) throw HttpClientCreateException();
}

Response HttpClient::send(const Request& request) {
    std::string url;
    if (!buildUrl(request.url, url)) throw HttpConnectionCreateException();
    CURL* curl = curl_easy_duphandle(curlOf(session_));
    if (curl == nullptr) throw HttpOpenRequestException();
    auto handle = std::make_shared<_Handle>(curl);

    Hop hop;
    hop.curl = curl;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);
    if (options_.abort) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &options_.abort);
        // libcurl leaves the progress callback off unless this is cleared.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    // Redirects are followed here rather than by libcurl, which cannot refuse only the step from
    // https to http; the timeout covers the whole chain.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + options_.exchangeTimeout;
    Method method = request.method;
    for (int redirects = 0;; ++redirects) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Each hop gets what remains of the one deadline: after 12 s of 30 s, the next may take 18
        // s. Zero must be caught here, since libcurl reads a timeout of 0 as no limit.
        if (left <= 0 || (options_.abort && options_.abort())) throw HttpOpenRequestException();
        // Results of the previous hop must go: an old body would precede the new one, and a stale
        // headersDone would make a failed connection look like a broken download.
        hop.body.clear();
        hop.headersDone = false;
        hop.tooLarge = false;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left));
        setMethod(curl, method);

        const CURLcode result = curl_easy_perform(curl);
        if (result != CURLE_OK) {
            // With the headers complete the status code is still usable, so the failure is handed
            // on in the Response instead of thrown.
            if (!hop.headersDone) throw HttpOpenRequestException();
            return Response(handle, {}, true);
        }
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        char* location = nullptr;
        // libcurl resolves a relative Location against the current URL. Without a Location the
        // pointer stays null and the redirect reply itself is returned.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!isRedirect(code) || location == nullptr) return Response(handle, std::move(hop.body), false);

        // redirects counts the steps already followed, so with a limit of 10 the eleventh redirect
        // throws.
        if (redirects >= marqo::limits::kHttpMaxRedirects) throw HttpOpenRequestException();
        // Copied because the string belongs to the handle and does not outlast the next transfer.
        const std::string target = location;
        const bool toHttps = startsWithNoCase(target, "https://");
        if (!toHttps && !startsWithNoCase(target, "http://")) throw HttpOpenRequestException();
        if (startsWithNoCase(url, "https://") && !toHttps)
            throw HttpOpenRequestException();  // never down to http
        // A 303 turns every method into GET, and 301 or 302 do so for POST. A PUT answered with
        // 301 stays a PUT, and 307 and 308 keep the method.
        if (code == 303 || (method == Method::POST && (code == 301 || code == 302))) method = Method::GET;
        url = target;
    }
}

int Response::getStatusCode() {
    if (statusCode_) return *statusCode_;
    long code = 0;
    if (curl_easy_getinfo(curlOf(request_), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code <= 0 ||
        code > 999) {
        throw HttpDownloadException();
    }
    statusCode_ = static_cast<int>(code);
    return *statusCode_;
}

std::vector<uint8_t> Response::readBody() {
    // Tested before bodyTaken_, so a failed download throws on every call.
    if (downloadFailed_) throw HttpDownloadException();
    if (bodyTaken_) return {};
    bodyTaken_ = true;
    return std::move(body_);
}

// Takes the body through readBody, so either method leaves nothing for the other. The bytes are
// not converted: "ok", a NUL and "x" give "ok".
std::string Response::readText() {
    const std::vector<uint8_t> body = readBody();
    const auto end = std::find(body.begin(), body.end(), uint8_t(0));
    return std::string(body.begin(), end);
}

}  // namespace nimbhttp
