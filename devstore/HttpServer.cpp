/*
 * Accepts TCP connections, gives each a detached thread, reads one HTTP request from it, and
 * answers through the handler registered for its method and path. The calls go in order: on for
 * the handlers, bind for the socket, then run, which does not return. Each thread enters through
 * serveOnItsThread and serveConnection, which calls serve for the request and answer and then
 * closes the connection. The threads share the handler list, which they only read, and the atomic
 * count in serving, which run raises and serveConnection lowers.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

const char* reasonOf (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

bool sendAll (int connection, const char* data, size_t size)
{
    while (size > 0)
    {
        // send may take only part of the data, so the loop moves on by what has left. MSG_NOSIGNAL
        // turns a client that has gone into a failed send; without it the SIGPIPE would end the
        // whole process by default.
        const auto sent = ::send (connection, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}

/** Reads what has arrived into buffer, waiting until the deadline; false when the client has gone,
    the deadline has passed or nothing more may be read. */
bool receiveMore (int connection, std::string& buffer, size_t most, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    if (left <= 0 || buffer.size() >= most)
        return false;
    pollfd ready { connection, POLLIN, 0 };
    // One wait lasts at most a second and the caller's loop comes back for the next: with 2500 ms
    // left, a silent client is waited for in turns of 1000, 1000 and about 500 ms. So true means
    // only that asking again makes sense, not that bytes have come.
    if (::poll (&ready, 1, (int) std::min<long long> (left, 1000)) <= 0)
        return Clock::now() < deadline; // nothing yet: ask again while there is time
    char piece[4096];
    // The smaller of the two sizes keeps buffer from ever growing past most, which the limit on
    // the head and the length of the body both rely on.
    const auto got = ::recv (connection, piece, std::min (sizeof (piece), most - buffer.size()), 0);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0)
        return false;
    buffer.append (piece, (size_t) got);
    return true;
}

std::string lowerCase (std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can have for bytes above 127.
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    const auto last = text.find_last_not_of (" \t");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}

// Declared ahead because run passes it to pthread_create before its definition.
void* serveOnItsThread (void* job);
} // namespace

std::string HttpServer::Request::header (const std::string& lowerCaseName) const
{
    const auto found = headers.find (lowerCaseName);
    return found != headers.end() ? found->second : std::string();
}

HttpServer::HttpServer (Limits chosen)
    : limits (chosen)
{
    // The file is never read: it only occupies a descriptor, which run can close when accept finds
    // none left.
    reserve = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
}

HttpServer::~HttpServer()
{
    if (listening >= 0)
        ::close (listening);
    if (reserve >= 0)
        ::close (reserve);
}

// Handlers are tried in the order they were added, so an exact path has to come before a "*"
// pattern that covers it. The list has no lock: add everything before run starts the threads that
// read it.
void HttpServer::on (const std::string& method, const std::string& path, Handler handler)
{
    handlers.emplace_back (method, path, std::move (handler));
}

int HttpServer::bind (const std::string& host, int port)
{
    listening = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt (listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) port);
    if (listening < 0
        || ::inet_pton (AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address.sin_addr) != 1
        || ::bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listening, SOMAXCONN) != 0)
        return -1;
    // With port 0 the system picks the port, so the real one is read back from the socket;
    // sin_port is in network byte order and is turned round for the caller.
    socklen_t size = sizeof (address);
    ::getsockname (listening, reinterpret_cast<sockaddr*> (&address), &size);
    return ntohs (address.sin_port);
}

void HttpServer::run()
{
    for (;;)
    {
        const int connection = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
        {
            if (errno == EMFILE || errno == ENFILE)
            {
                // No descriptor left: the spare one goes for a moment, so that the client is told no
                // at once instead of waiting in the queue.
                ::close (reserve);
                if (const int refusedOne = ::accept4 (listening, nullptr, nullptr, SOCK_CLOEXEC);
                    refusedOne >= 0)
                    ::close (refusedOne);
                reserve = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
                ++refused;
                ::usleep (10000);
            }
            else if (errno != EINTR && errno != ECONNABORTED)
            {
                ::usleep (10000);
            }
            continue;
        }

        // Beyond the limit, or without a thread to be had, the connection is refused, never queued
        // for ever nor the end of the server.
        if (serving.load() >= limits.connections)
        {
            ::close (connection);
            ++refused;
            continue;
        }
        // Counted before the thread exists, because serveConnection counts down at its end.
        // Counted afterwards, a quick thread could take the unsigned number below zero, and it
        // would wrap to a huge one that refuses every client.
        ++serving;
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        // Nobody joins these threads, so they are detached and give back their stack by themselves
        // when they end.
        pthread_attr_setdetachstate (&attributes, PTHREAD_CREATE_DETACHED);
        // A fixed stack keeps the total foreseeable: 2048 connections at 512 KiB each reserve 1
        // GiB of address space. Handlers run on this stack too, so large buffers belong on the
        // heap.
        pthread_attr_setstacksize (&attributes, 512 * 1024);
        // The pair belongs to the new thread, which takes it into a unique_ptr; only when no
        // thread starts does it stay here and have to be deleted together with closing the
        // connection.
        auto* job = new std::pair<HttpServer*, int> (this, connection);
        pthread_t thread;
        if (pthread_create (&thread, &attributes, &serveOnItsThread, job) != 0)
        {
            delete job;
            ::close (connection);
            --serving;
            ++refused;
        }
        pthread_attr_destroy (&attributes);
    }
}

namespace
{
void* serveOnItsThread (void* job)
{
    const std::unique_ptr<std::pair<HttpServer*, int>> taken (
        static_cast<std::pair<HttpServer*, int>*> (job));
    taken->first->serveConnection (taken->second);
    return nullptr;
}
} // namespace

const HttpServer::Handler* HttpServer::handlerFor (const Request& request) const
{
    for (const auto& [method, path, handler] : handlers)
    {
        if (method != request.method)
            continue;
        const bool prefix = ! path.empty() && path.back() == '*';
        if (prefix ? request.path.compare (0, path.size() - 1, path, 0, path.size() - 1) == 0
                         && request.path.size() >= path.size() - 1
                   : request.path == path)
            return &handler;
    }
    return nullptr;
}

void HttpServer::serveConnection (int connection)
{
    serve (connection);

    // What the client still sends is read and dropped for a moment before the close: closed with
    // unread bytes, the connection would be reset, and a refusal (431, 413) lost before it is read.
    ::shutdown (connection, SHUT_WR);
    // The draining ends with the client's own close, after one second, or once 1 MiB has been
    // dropped, whichever comes first. The poll of 100 ms brings the loop back to look at the clock
    // even when nothing arrives.
    const auto until = Clock::now() + std::chrono::seconds (1);
    char piece[4096];
    for (size_t dropped = 0; dropped < (1u << 20) && Clock::now() < until;)
    {
        pollfd ready { connection, POLLIN, 0 };
        if (::poll (&ready, 1, 100) <= 0)
            continue;
        const auto got = ::recv (connection, piece, sizeof (piece), 0);
        if (got <= 0)
            break;
        dropped += (size_t) got;
    }
    ::close (connection);
    // Lowered only after the close, so that the count never falls while the connection still holds
    // its descriptor.
    --serving;
}

void HttpServer::serve (int connection)
{
    // With this timeout a send to a client that has stopped reading fails in the end, sendAll
    // gives false and the thread is freed.
    const timeval sendTimeout { limits.sendSeconds, 0 };
    ::setsockopt (connection, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof (sendTimeout));
    // One deadline covers the head and the body together. It is not moved when bytes arrive, so a
    // client that sends a byte now and then gains no time.
    const auto deadline = Clock::now() + std::chrono::seconds (limits.requestSeconds);

    const auto answer = [connection] (Response& response)
    {
        std::string head =
            "HTTP/1.1 " + std::to_string (response.status) + " " + reasonOf (response.status) + "\r\n";
        // Once piece is set, body is ignored and providedLength is what the client is told; a
        // handler that sets piece must therefore set providedLength too.
        const auto length = response.piece ? response.providedLength : (juce::int64) response.body.size();
        head += "Content-Type: " + response.contentType + "\r\nContent-Length: " + std::to_string (length)
                + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        if (! sendAll (connection, head.data(), head.size()))
            return;
        if (! response.piece)
        {
            sendAll (connection, response.body.data(), response.body.size());
            return;
        }
        std::vector<char> buffer (16384);
        // The status and the length have left already, so a failure from here on cannot become an
        // error answer. The sending just stops, and the client notices by getting fewer bytes than
        // Content-Length says.
        for (juce::int64 sent = 0; sent < response.providedLength;)
        {
            const auto got = response.piece (sent, buffer.data(),
                (size_t) std::min<juce::int64> ((juce::int64) buffer.size(), response.providedLength - sent));
            if (got <= 0 || ! sendAll (connection, buffer.data(), (size_t) got))
                return;
            sent += got;
        }
    };
    const auto refuse = [&] (int status, const char* sentence)
    {
        Response response;
        response.status = status;
        // The sentence goes into the JSON as it is, without escaping, so it must hold no double
        // quote, backslash or line break.
        response.body = std::string (R"({"error": ")") + sentence + "\"}";
        answer (response);
    };

    // The head, whole, within its bytes and the time.
    std::string buffer;
    size_t headEnd = std::string::npos;
    // The four extra bytes are the blank line that ends the head: with 16384 allowed, 16388 bytes
    // without that line give 431. A smaller buffer means that time ran out or the client left,
    // which gives 408.
    while ((headEnd = buffer.find ("\r\n\r\n")) == std::string::npos)
        if (! receiveMore (connection, buffer, limits.headBytes + 4, deadline))
            return buffer.size() >= limits.headBytes + 4
                       ? refuse (431, "The request's head is too large.")
                       : refuse (408, "The request did not arrive in time.");

    Request request;
    size_t lines = 0;
    for (size_t start = 0; start < headEnd;)
    {
        const auto end = std::min (buffer.find ("\r\n", start), headEnd);
        const auto line = buffer.substr (start, end - start);
        start = end + 2;
        if (++lines == 1)
        {
            const auto firstSpace = line.find (' ');
            // Where no first space was found, npos + 1 wraps to 0 and this search is still
            // defined; the test below then refuses the line.
            const auto secondSpace = line.find (' ', firstSpace + 1);
            if (firstSpace == std::string::npos || secondSpace == std::string::npos)
                return refuse (400, "The request line cannot be read.");
            request.method = line.substr (0, firstSpace);
            const auto target = line.substr (firstSpace + 1, secondSpace - firstSpace - 1);
            request.path = target.substr (0, target.find ('?'));
            if (request.path.empty() || request.path[0] != '/')
                return refuse (400, "The request line cannot be read.");
            continue;
        }
        if (lines > limits.headLines + 1)
            return refuse (431, "The request has too many header lines.");
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            return refuse (400, "A header line cannot be read.");
        const auto name = lowerCase (trimmed (line.substr (0, colon)));
        // Two lengths or two hosts would leave open which one counts, so the request is refused.
        // For other names a later line replaces the earlier one.
        if (request.headers.count (name) > 0 && (name == "content-length" || name == "host"))
            return refuse (400, "A header line comes twice.");
        request.headers[name] = trimmed (line.substr (colon + 1));
    }

    // The body, as long as it says and no longer than allowed, within the same time.
    if (! request.header ("transfer-encoding").empty())
        return refuse (411, "The request must say its length.");
    const auto lengthText = request.header ("content-length");
    // Digits alone and nine of them at most mean that stoul below can neither throw nor overflow;
    // a sign is refused here as well. A missing or empty header passes and counts as length 0.
    if (lengthText.find_first_not_of ("0123456789") != std::string::npos || lengthText.size() > 9)
        return refuse (400, "The request's length cannot be read.");
    const auto length = lengthText.empty() ? (size_t) 0 : (size_t) std::stoul (lengthText);
    if (length > limits.bodyBytes)
        return refuse (413, "The request is too large.");
    // Reading the head may already have brought in the start of the body, so the body begins with
    // what follows the blank line and only the rest is waited for.
    request.body = buffer.substr (headEnd + 4);
    while (request.body.size() < length)
        if (! receiveMore (connection, request.body, length, deadline))
            return refuse (408, "The request did not arrive in time.");
    // The head may have arrived together with more than length bytes; what goes beyond the body is
    // cut off and never read as another request.
    request.body.resize (length);

    Response response;
    if (const auto* handler = handlerFor (request))
        (*handler) (request, response);
    else
        response.status = 404;
    answer (response);
}
