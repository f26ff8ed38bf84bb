// What any POSIX system shares of the platform functions; PlatformLinux.cpp holds Linux's own.
#include "platform/KernelCalls.h"
#include "platform/Platform.h"
#include "platform/ProcessPosix.h"

#include <thread>

#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mirapp::platform
{

std::string programOnPath (const juce::String& name)
{
    if (name.containsChar ('/'))
        return name.toStdString();
    for (const auto& folder :
        juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (const auto candidate = (folder + "/" + name).toStdString();
            folder.isNotEmpty() && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

std::vector<std::string> installerEnvironment()
{
    std::vector<std::string> variables { "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
        "SHELL=/bin/sh" };

    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer (16384);
    if (::getpwuid_r (::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    {
        variables.push_back (std::string ("HOME=") + entry.pw_dir);
        variables.push_back (std::string ("USER=") + entry.pw_name);
        variables.push_back (std::string ("LOGNAME=") + entry.pw_name);
    }

    // A locale is a name; a value with a slash would be a path to locale files of anyone's making.
    for (const char* name : { "LANG", "LANGUAGE", "LC_ALL", "LC_ADDRESS", "LC_COLLATE", "LC_CTYPE",
             "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY", "LC_NAME", "LC_NUMERIC",
             "LC_PAPER", "LC_TELEPHONE", "LC_TIME" })
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        if (value.isNotEmpty() && value.length() <= 256
            && value.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-@:"))
            variables.push_back (std::string (name) + "=" + value.toStdString());
    }

    // Set by the elevated side alone, which makes the copy it names.
    if (const auto from = juce::SystemStats::getEnvironmentVariable (checkedFromVariable, {});
        from.isNotEmpty())
        variables.push_back (std::string (checkedFromVariable) + "=" + from.toStdString());
    return variables;
}

namespace
{
/** Text kept alive as the null-ended array of C strings an exec takes. */
struct CStrings
{
    explicit CStrings (std::vector<std::string> texts)
        : storage (std::move (texts))
    {
        for (auto& text : storage)
            pointers.push_back (text.data());
        pointers.push_back (nullptr);
    }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

/** The child's side, up to its exec: only calls that are safe in the child of a threaded program.
    The program makes files with the usual modes whatever umask the app was started with (000 would
    leave an installer's plug-ins writable by everyone), and gets standard input, output and error
    and nothing else of ours: no socket, no lock file, no descriptor some library opened without
    close-on-exec. Tells through failure why the exec failed. */
[[noreturn]] void becomeProgram (const std::string& program, char* const argv[], char* const environment[],
    const std::string& workingFolder, int output, int failure)
{
    ::umask (022);
    if (output >= 0)
    {
        ::dup2 (output, STDOUT_FILENO);
        ::dup2 (output, STDERR_FILENO);
    }
    closeOnExecFromThree();
    if (workingFolder.empty() || ::chdir (workingFolder.c_str()) == 0)
        ::execve (program.c_str(), argv, environment);
    const int error = errno;
    [[maybe_unused]] const auto written = ::write (failure, &error, sizeof (error));
    ::_exit (127);
}
} // namespace

pid_t spawn (const juce::StringArray& arguments, int output, Environment environment,
    const juce::File& folder)
{
    // Made before the fork: the child of a threaded program may not allocate.
    const auto workingFolder = folder.getFullPathName().toStdString();
    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back (a.toStdString());
    const CStrings argv (std::move (texts));
    const CStrings installerVariables (
        environment == Environment::installer ? installerEnvironment() : std::vector<std::string>());
    char* const* childEnvironment =
        environment == Environment::installer ? installerVariables.pointers.data() : environ;

    const auto program = programOnPath (arguments[0]);
    if (program.empty())
        return -1;

    // The child tells through this pipe why its exec failed; a pipe closed by the exec means it ran.
    int failure[2];
    if (! closedOnExecPipe (failure))
        return -1;

    const pid_t pid = ::fork();
    if (pid == 0)
        becomeProgram (program, argv.pointers.data(), childEnvironment, workingFolder, output, failure[1]);

    ::close (failure[1]);
    int error = 0;
    ssize_t got;
    while ((got = ::read (failure[0], &error, sizeof (error))) < 0 && errno == EINTR)
    {
    }
    ::close (failure[0]);

    if (pid < 0)
        return -1;
    if (got > 0)
    {
        waitForExit (pid);
        return -1;
    }
    return pid;
}

/** The exit code a wait status stands for (128 + signal when a signal ended the process). */
int exitCodeOf (int status)
{
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

/** Waits for the process and gives its exit code, or -1. */
int waitForExit (pid_t pid)
{
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    return exitCodeOf (status);
}

juce::StringArray registeredUninstaller (const juce::String&, bool, bool)
{
    return {}; // the installer itself removes what it installed
}

std::optional<juce::String> registeredVersion (const juce::String&, bool)
{
    return std::nullopt;
}

bool isUninstallEntryName (const juce::String&)
{
    return false;
}

juce::String uninstallEntriesStamp()
{
    return {};
}

juce::String msiProductCode (const juce::File&)
{
    return {};
}

juce::File msiexecProgram()
{
    return {};
}

bool startDetached (const juce::File& program)
{
    program.setExecutePermission (true);
    const auto pid = spawn ({ program.getFullPathName() });

    if (pid < 0)
        return false;

    // Reap it in the background so it never lingers as a zombie while we run.
    std::thread ([pid] { waitForExit (pid); }).detach();
    return true;
}

bool writePrivateFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // A sibling created owner-only from the start, then renamed over the target: the file is never
    // readable by others, not even while it is being replaced. Its name comes from a Random of its
    // own: the shared one is not safe for the threads that write files at once.
    const auto temp = file.getSiblingFile (
        file.getFileName() + ".tmp-" + juce::String::toHexString (juce::Random().nextInt64()));
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
        S_IRUSR | S_IWUSR);

    if (fd < 0)
        return false;

    auto* data = static_cast<const char*> (content.getData());
    size_t left = content.getSize();
    bool ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0;

    while (ok && left > 0)
    {
        const auto written = ::write (fd, data, left);
        ok = written > 0;
        if (ok)
        {
            data += written;
            left -= (size_t) written;
        }
    }

    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (temp.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        temp.deleteFile();

    return ok;
}

juce::String folderStamp (const juce::File& folder)
{
    struct stat info
    {
    };
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};
    return juce::String ((juce::int64) info.st_dev) + ":" + juce::String ((juce::int64) info.st_ino) + ":"
           + modificationStampOf (info);
}

bool ownedByThisUser (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || info.st_uid == ::geteuid();
}

bool executableByOwner (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    content.reset();
    // Without blocking: a pipe planted in a file's place would otherwise hold the open for ever.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info;
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (size_t) info.st_size <= maxBytes;
    if (ok)
    {
        content.setSize ((size_t) info.st_size);
        size_t done = 0;
        while (ok && done < content.getSize())
        {
            const auto n =
                ::read (fd, static_cast<char*> (content.getData()) + done, content.getSize() - done);
            ok = n > 0;
            done += ok ? (size_t) n : 0;
        }
    }
    ::close (fd);

    if (! ok)
        content.reset();
    return ok;
}

bool makePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toRawUTF8();
    ::mkdir (path, S_IRWXU); // the umask can only take bits away

    // A folder of someone else's, or a link, is left as it is and not taken for ours.
    const int fd = ::open (path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info;
    const bool ours = ::fstat (fd, &info) == 0 && info.st_uid == ::geteuid();
    // A shared folder (sticky, as /tmp is, which root owns) stays open to the others it serves.
    if (ours && (info.st_mode & S_ISVTX) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod (fd, S_IRWXU);

    ::close (fd);
    return ours;
}

void keepPrivate (const juce::File& file)
{
    // Only a regular file of ours is narrowed; a link is left alone rather than followed.
    const int fd =
        ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;

    struct stat info;
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod (fd, info.st_mode & (S_IRUSR | S_IWUSR));

    ::close (fd);
}
} // namespace mirapp::platform

namespace mirapp::platform
{
namespace
{
/** Deletes every entry in the open folder that is not a folder, and returns the names of those
    that are. */
std::vector<std::string> emptyAllButFolders (int folder)
{
    std::vector<std::string> folders;
    const int listed = ::dup (folder);
    DIR* list = listed >= 0 ? ::fdopendir (listed) : nullptr;
    if (list == nullptr)
    {
        if (listed >= 0)
            ::close (listed);
        return folders;
    }

    while (const auto* entry = ::readdir (list))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;

        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isFolder =
                ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode);
        }

        if (isFolder)
            folders.push_back (name);
        else
            ::unlinkat (folder, name.c_str(), 0);
    }
    ::closedir (list);
    return folders;
}
} // namespace

bool deleteTree (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    if (::unlink (path.c_str()) == 0 || errno == ENOENT)
        return true;

    // One folder is open at a time and the way back goes through "..", so neither the depth nor
    // the length of the paths below matters. What is still to visit is kept by name, per level.
    struct Level
    {
        std::string name; // in the folder above
        std::vector<std::string> folders;
    };

    int current = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (current < 0)
        return false;

    std::vector<Level> levels;
    levels.push_back ({ {}, emptyAllButFolders (current) });

    while (current >= 0)
    {
        auto& level = levels.back();
        if (! level.folders.empty())
        {
            const auto name = level.folders.back();
            level.folders.pop_back();
            const int below =
                ::openat (current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below < 0)
                continue;
            ::close (current);
            current = below;
            levels.push_back ({ name, emptyAllButFolders (current) });
            continue;
        }

        if (levels.size() == 1)
        {
            ::close (current);
            break;
        }

        const int above = ::openat (current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (current);
        current = above;
        if (current >= 0)
            ::unlinkat (current, level.name.c_str(), AT_REMOVEDIR);
        levels.pop_back();
    }

    return ::rmdir (path.c_str()) == 0 || errno == ENOENT;
}
} // namespace mirapp::platform
