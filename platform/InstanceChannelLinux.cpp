#include "platform/InstanceChannel.h"

#include "platform/KernelCalls.h"

#include "data/DataFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace mirapp::instance
{
namespace
{
constexpr size_t maxMessage = 64 * 1024;

/** True when path is a folder of this user's that no one else may enter. */
bool isOursAndPrivate (const juce::String& path)
{
    struct stat info
    {
    };
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

/** A folder only this user can enter: the session's runtime folder, or one of our own in /tmp that
    is checked to be ours and private before it is trusted, or, where another user made that one
    first, one in the data folder. Empty when there is none. */
juce::String privateFolder()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    if (runtime.startsWithChar ('/') && juce::File (runtime).isDirectory())
        return runtime;

    const auto shared = "/tmp/mirelund-audio-" + juce::String ((int) ::getuid());
    ::mkdir (shared.toRawUTF8(), S_IRWXU);
    if (isOursAndPrivate (shared))
        return shared;

    const auto own = DataFolder::ofThisUser().folder().getChildFile ("Runtime");
    if (makeFolder (own) && isOursAndPrivate (own.getFullPathName()))
        return own.getFullPathName();
    return {};
}

/** What the running instance answers once it has a launch's whole command line. */
constexpr char handedOver = '1';

bool socketAddress (sockaddr_un& address)
{
    const auto folder = privateFolder();
    if (folder.isEmpty())
        return false;

    const auto path = folder + "/mirelund-audio.sock";
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;

    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, path.toRawUTF8(), (size_t) path.getNumBytesAsUTF8());
    return true;
}
} // namespace

bool keepsItsOwnLock()
{
    return true;
}

void allowRunningInstanceToComeForward()
{
    // The running instance is told through the socket and asks the window manager itself.
}

void comeForward (void*)
{
    // JUCE asks the window manager to activate the window; nothing more is needed.
}

bool claim()
{
    const auto folder = privateFolder();
    if (folder.isEmpty())
        return true; // nowhere private to keep a lock: better two windows than none

    // Held until the process ends, however it ends; the kernel lets go of it then.
    static const int fd = ::open ((folder + "/mirelund-audio.lock").toRawUTF8(),
        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    static const bool held = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;
    return held || fd < 0;
}

bool handOver (const juce::String& commandLine)
{
    sockaddr_un address;
    if (! socketAddress (address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    // A stale socket refuses at once; a live one that never reads cannot hold us up for long.
    const timeval timeout { 2, 0 };
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

    bool delivered = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;

    if (delivered)
    {
        const auto* data = commandLine.toRawUTF8();
        size_t left = juce::jmin ((size_t) commandLine.getNumBytesAsUTF8(), maxMessage);

        while (delivered && left > 0)
        {
            const auto sent = ::send (fd, data, left, MSG_NOSIGNAL);
            delivered = sent > 0;
            if (delivered)
            {
                data += sent;
                left -= (size_t) sent;
            }
        }
    }

    // Counted only once the running instance says it has it: anything else that listens in its
    // place (a planted socket that never reads) gives no answer, and a silent instance none either.
    if (delivered)
    {
        ::shutdown (fd, SHUT_WR);
        ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
        char answer = 0;
        delivered = ::recv (fd, &answer, 1, 0) == 1 && answer == handedOver;
    }

    ::close (fd);
    return delivered;
}

struct Listener::Impl
{
    ~Impl()
    {
        while (! clients.empty())
            finish (clients.begin()->first, false);

        if (listenFd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (listenFd);
            ::close (listenFd);
            ::unlink (path.c_str());
        }
    }

    void accept()
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;

        // Only this user's own launches are heard.
        if (! platform::peerIsThisUser (fd))
        {
            ::close (fd);
            return;
        }

        clients[fd] = {};
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int client) { read (client); });
    }

    void read (int fd)
    {
        char buffer[4096];
        const auto count = ::recv (fd, buffer, sizeof (buffer), 0);

        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;

        if (count > 0 && clients[fd].size() < maxMessage)
        {
            clients[fd].append (buffer, (size_t) count);
            return;
        }

        finish (fd, count == 0);
    }

    void finish (int fd, bool deliver)
    {
        // Unregistering from inside its own callback is allowed; the text is kept before the entry goes.
        const auto text = juce::String::fromUTF8 (clients[fd].data(), (int) clients[fd].size());
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        if (deliver)
            ::send (fd, &handedOver, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close (fd);
        clients.erase (fd);

        if (deliver && onLaunch)
            onLaunch (text);
    }

    int listenFd = -1;
    std::string path;
    std::function<void (const juce::String&)> onLaunch;
    std::map<int, std::string> clients;
};

Listener::Listener() = default;
Listener::~Listener() = default;

void Listener::stop()
{
    impl = nullptr;
}

bool Listener::start (std::function<void (const juce::String&)> callback)
{
    sockaddr_un address;
    if (! socketAddress (address))
        return false;

    auto fresh = std::make_unique<Impl>();
    fresh->onLaunch = std::move (callback);
    fresh->listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fresh->listenFd < 0)
        return false;

    // Only the instance that won the start-up race gets here, so a socket left by a crashed one is
    // stale and can go.
    ::unlink (address.sun_path);

    if (::bind (fresh->listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen (fresh->listenFd, 8) != 0)
    {
        ::close (fresh->listenFd);
        fresh->listenFd = -1;
        return false;
    }

    fresh->path = address.sun_path;
    auto* raw = fresh.get();
    juce::LinuxEventLoop::registerFdCallback (fresh->listenFd, [raw] (int) { raw->accept(); });
    impl = std::move (fresh);
    return true;
}
} // namespace mirapp::instance
