/*
 * Runs a scripted HTTP server on a background thread and provides what the tests need around it:
 * reply text, an unused port, certificates and an environment without proxies. The constructor
 * listens before it starts the thread, so port() is valid once the object exists. run() waits for
 * connections and passes them one at a time to serve(), which does the TLS handshake if one is
 * configured, reads and records a request head, and writes the handler's reply. A connection
 * carries one request. The destructor sets stop_, which the waiting loops check about every 20 ms,
 * and joins before it frees anything.
 */
#include "tests/win32/http/LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/ChildProcess.h"

namespace nimbhttp::test {
namespace {

// Returns a listening descriptor that the caller must close, or -1 with port left as it was.
int listenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    socklen_t length = sizeof address;
    // getsockname() has to come after bind(): the port was asked for as 0, and the bound socket
    // knows the number that was assigned.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Reads or writes through TLS when a session is given, else through the socket.
struct Stream {
    int fd;
    SSL* ssl;
    // In both modes a result of zero or less means the end of the connection or an error, and
    // callers treat the two alike.
    long read(char* buffer, int size) {
        return ssl ? SSL_read(ssl, buffer, size) : ::recv(fd, buffer, size, 0);
    }
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A call may take fewer bytes than offered, so the loop goes on from done. The 64 KiB
            // limit also keeps the length within the int that SSL_write takes.
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
            // MSG_NOSIGNAL turns a closed peer into an error result; SSL_write has no such flag
            // and relies on SIGPIPE being ignored.
            const long n = ssl ? SSL_write(ssl, bytes.data() + done, chunk)
                               : ::send(fd, bytes.data() + done, chunk, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
};

// Starts at the first line break, so the request line is not searched. The name must match in
// case, and an absent header gives an empty string.
std::string headerValue(const std::string& head, const std::string& name) {
    std::size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        // Comparing the colon as well keeps a longer name with the same beginning from matching.
        if (head.compare(pos, name.size() + 1, name + ":") == 0) {
            std::size_t begin = pos + name.size() + 1;
            while (begin < head.size() && head[begin] == ' ') ++begin;
            return head.substr(begin, head.find("\r\n", begin) - begin);
        }
    }
    return "";
}

}  // namespace

// Each extra header must bring its own "\r\n", because the blank line that ends the head follows
// directly. "Connection: close" agrees with serve(), which answers one request and hangs up.
std::string plainReply(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

LoopbackServer::LoopbackServer(Handler handler, const std::string& certFile, const std::string& keyFile)
    : handler_(std::move(handler)) {
    // TLS writes go through write(): a client that hung up must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    // Without a certificate tlsContext_ stays null, which is how serve() knows to speak plain
    // HTTP.
    if (!certFile.empty()) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        EXPECT_EQ(SSL_CTX_use_certificate_chain_file(context, certFile.c_str()), 1);
        EXPECT_EQ(SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM), 1);
        tlsContext_ = context;
    }
    listenFd_ = listenOnLoopback(port_);
    EXPECT_GE(listenFd_, 0) << "cannot listen on 127.0.0.1";
    // Started last: run() uses the descriptor, the handler and the TLS context without a lock, so
    // they must be set by now.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    // Must come before the releases below, since the thread uses both the descriptor and the
    // context until it ends.
    thread_.join();
    if (listenFd_ >= 0) close(listenFd_);
    if (tlsContext_) SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
}

std::vector<SeenRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::run() {
    while (!stop_ && listenFd_ >= 0) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // A bounded wait, so that stop_ is noticed; a plain accept would block until somebody
        // connects.
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        close(fd);
    }
}

// The caller closes fd; only the TLS session made here is released here.
void LoopbackServer::serve(int fd) {
    SSL* ssl = nullptr;
    if (tlsContext_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(tlsContext_));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {  // the client refused the certificate
            // OpenSSL keeps its errors per thread, and this thread goes on to serve other
            // connections, which must not find old ones.
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    Stream stream{fd, ssl};
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd readable{fd, POLLIN, 0};
        // Bytes already decrypted inside the session are invisible to poll(), so they are read
        // without waiting. Otherwise 2 s of silence ends the reading.
        if (!(ssl && SSL_pending(ssl) > 0) && poll(&readable, 1, 2000) <= 0) break;
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // An incomplete head is neither recorded nor answered.
    if (head.find("\r\n\r\n") != std::string::npos) {
        SeenRequest request;
        const std::size_t space = head.find(' ');
        request.method = head.substr(0, space);
        // For "GET /a HTTP/1.1" the first space is at 3 and the next at 6, so 6 - 3 - 1 = 2
        // characters are taken from index 4: "/a".
        request.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.userAgent = headerValue(head, "User-Agent");
        {
            // Recorded before the reply goes out, so a client that has its reply finds its request
            // in the list. The lock is released before the handler runs.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const Reply reply = handler_(request);
        stream.write(reply.bytes);
        // Stalling: nothing more until the client gives up or the server ends.
        while (reply.stallAfter && !stop_) {
            pollfd closed{fd, POLLIN, 0};
            // Data that still arrives is thrown away; a read of zero or less means the client hung
            // up.
            if (poll(&closed, 1, 20) > 0 && stream.read(buffer, sizeof buffer) <= 0) break;
        }
    }
    if (ssl) {
        // Announces the end of the TLS session before run() closes the socket.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

int unusedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    if (fd >= 0) close(fd);
    return port;
}

namespace {

// Closing the input first gives a tool that asks a question an end of file. The output is read to
// its end before wait(), so that a talkative child is not held up, and is shown if the exit code
// is not 0.
void runOpenssl(const std::vector<std::string>& arguments) {
    auto child = platform::ChildProcess::spawn("openssl", arguments);
    child->closeInput();
    std::string output;
    for (std::string part; !(part = child->read()).empty();) output += part;
    ASSERT_EQ(child->wait(), 0) << output;
}

// Makes a self-signed CA, then a key and signing request for the server, then the server
// certificate signed by that CA. The steps depend on each other in this order.
TestCertificates makeCertificates() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nimbhttp-test-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so pattern must be writable and must outlive
    // folder, which points into it.
    const char* folder = mkdtemp(pattern.data());
    EXPECT_NE(folder, nullptr);
    const fs::path dir = folder ? folder : ".";
    TestCertificates made{(dir / "ca.pem").string(), (dir / "server.pem").string(),
                          (dir / "server.key").string()};
    const std::string caKey = (dir / "ca.key").string(), request = (dir / "server.csr").string();
    const std::string extensions = (dir / "server.ext").string();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // openssl reads it.
    std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                 "extendedKeyUsage=serverAuth\n";
    const std::vector<std::string> ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                         "-nodes"};
    std::vector<std::string> ca{"req",     "-x509",
                                "-days",   "2",
                                "-subj",   "/CN=Strumvane test CA",
                                "-keyout", caKey,
                                "-out",    made.caFile,
                                "-addext", "basicConstraints=critical,CA:TRUE",
                                "-addext", "keyUsage=critical,keyCertSign,cRLSign"};
    // Inserted after "req" and "-x509", since the subcommand has to stay first; the request below
    // has just "req" ahead of the key options.
    ca.insert(ca.begin() + 2, ecKey.begin(), ecKey.end());
    runOpenssl(ca);
    std::vector<std::string> csr{"req", "-subj", "/CN=127.0.0.1", "-keyout", made.keyFile, "-out", request};
    csr.insert(csr.begin() + 1, ecKey.begin(), ecKey.end());
    runOpenssl(csr);
    runOpenssl({"x509", "-req", "-in", request, "-CA", made.caFile, "-CAkey", caKey, "-CAcreateserial",
                "-days", "2", "-extfile", extensions, "-out", made.certFile});
    // The chain file the server sends: its certificate, then the CA's.
    std::ifstream certificate(made.certFile), authority(made.caFile);
    std::string chain((std::istreambuf_iterator<char>(certificate)), std::istreambuf_iterator<char>());
    chain.append((std::istreambuf_iterator<char>(authority)), std::istreambuf_iterator<char>());
    // Opening the file empties it, so both certificates must already be in chain.
    std::ofstream(made.certFile) << chain;
    return made;
}

}  // namespace

const TestCertificates& testCertificates() {
    // Made once per test process; the folder goes when the process ends.
    static const struct Holder {
        TestCertificates made = makeCertificates();
        ~Holder() {
            std::error_code ignored;
            // The overload with an error code does not throw for file system errors; an exception
            // leaving a destructor would end the process.
            std::filesystem::remove_all(std::filesystem::path(made.caFile).parent_path(), ignored);
        }
    } holder;
    return holder.made;
}

// Clears both spellings, for the whole process. The fixture calls it before a test starts its
// threads.
void unsetProxyVariables() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        unsetenv(name);
    }
}

}  // namespace nimbhttp::test
