/*
 * Downloads from small HTTP servers on this machine and checks the message returned, the progress
 * reported and what is left on disk. An empty message means success. The bytes gather in a sibling
 * file ending in ".part" and take the target's name only when the download is whole, so a failed
 * download leaves an older target as it was. DownloadServer gives one fixed behaviour per path,
 * while ResumeServer cuts its first answer and varies the later ones to try out resuming. Their
 * handlers run while the test's own thread is busy downloading, so the counters and flags shared
 * between threads are atomic.
 */
#include "HostileServer.h"
#include "HttpTestServer.h"
#include "TestFolders.h"
#include "data/DiskSpace.h"
#include "data/ShownPath.h"
#include "transfer/Downloader.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

using mirtest::HttpTestServer;
using mirtest::TempFolder;

namespace
{
// The pattern repeats every 23 bytes, so a lost, doubled or shifted piece shows up in a
// comparison. Seed 'a' gives a to w and seed 'A' gives A to W: two such bodies share no byte, and
// a mixture of them matches neither.
std::string bytes (size_t n, char seed = 'a')
{
    std::string s (n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = (char) (seed + (char) (i % 23));
    return s;
}

/** Serves the behaviours a download meets in the wild, one per path. */
struct DownloadServer
{
    using Request = HttpTestServer::Request;
    using Answer = HttpTestServer::Answer;

    DownloadServer()
    {
        server.on ("/known",
            [this] (const Request&, Answer& answer) { answer.send (200, "application/zip", body); });
        // Chunks carry no total, so the client learns the size only when the last chunk has come.
        server.on ("/unknown-length", [this] (const Request&, Answer& answer)
            { answer.sendChunked ("application/zip", body, 100000); });
        server.on ("/closes-early",
            [this] (const Request&, Answer& answer)
            {
                // Announces 1000000 bytes but sends 333333, so only the count against the length
                // tells the client that the body is cut.
                if (answer.sendHead (200, "application/zip", body.size()))
                    answer.write (body.substr (0, body.size() / 3));
                // Hang up a third of the way in, once the client is reading the body.
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
            });
        server.on ("/empty", [] (const Request&, Answer& answer) { answer.send (200, "", ""); });
        server.on ("/missing",
            [] (const Request&, Answer& answer) { answer.send (404, "text/html", "<html>gone</html>"); });
        server.on ("/slow",
            [this] (const Request&, Answer& answer)
            {
                if (! answer.sendHead (200, "application/zip", body.size()))
                    return;
                // 34 pieces, 20 ms apart, take about 0.7 s, long enough for a client to stop
                // midway. A failed write means it has hung up, and the handler ends.
                for (size_t offset = 0; offset < body.size(); offset += 30000)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    if (! answer.write (body.substr (offset, 30000)))
                        return;
                }
            });
        // Started last, so no request can arrive before its path has an answer.
        server.start();
    }

    // Declared before the server and so destroyed after it: the handlers the server holds read
    // this string through the captured this.
    std::string body = bytes (1000000);
    HttpTestServer server;
};

/** A head without a length and no body at all. */
const std::string emptyUnknownLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
} // namespace

TEST (Downloader, ServerBehavioursGiveTheirMessageAndLeaveDiskAsPromised)
{
    DownloadServer server;
    // Without a length, the closing connection is what ends the body. Zero bytes then count as a
    // complete answer, which has to be reported as empty and not as interrupted.
    HttpTestServer emptyServer (emptyUnknownLength);

    struct Case
    {
        const char* name;
        juce::String url;
        juce::String expected;
        bool succeeds;
    };
    // An empty expected message goes with succeeds = true; the two must be kept in step when a
    // case is added.
    const Case cases[] = {
        { "known length", server.server.url ("/known"), "", true },
        { "no length announced", server.server.url ("/unknown-length"), "", true },
        { "a length, then an early close", server.server.url ("/closes-early"),
            "The download was interrupted - please try again.", false },
        { "an empty body with a length of 0", server.server.url ("/empty"), "The download was empty.",
            false },
        { "an empty body without a length", emptyServer.url ("/file.zip"), "The download was empty.", false },
        { "404", server.server.url ("/missing"), "Download failed (404).", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each case, so that no file left by one outcome can pass for the result
        // of the next.
        TempFolder temp;
        const auto target = temp.folder.getChildFile ("Downloads/Plugin-1.0.zip");
        const auto part = temp.folder.getChildFile ("Downloads/Plugin-1.0.zip.part");
        target.getParentDirectory().createDirectory();
        // Both files are planted beforehand: the old target shows whether a failure overwrites it,
        // and the stale part file shows whether its bytes get into the new download.
        target.replaceWithText ("the old download");
        part.replaceWithText ("left over from an earlier attempt");

        std::vector<double> fractions;
        const auto result = mirapp::downloadWithFraction (c.url, target,
            [&] (double f)
            {
                fractions.push_back (f);
                return true;
            });

        EXPECT_EQ (result, c.expected);
        // A refused request touches nothing; every other outcome clears the stale part file.
        EXPECT_EQ (part.exists(), c.expected.startsWith ("Download failed"));
        // The target changes on success only. After a failure it still holds the old download,
        // byte for byte.
        EXPECT_EQ (mirtest::readBytes (target), c.succeeds ? server.body : std::string ("the old download"));
    }
}

TEST (Downloader, CutOrForeignSourcesNeverLeaveAFile)
{
    mirtest::HostileServer hostile;
    TempFolder temp;
    // A real, readable file, so the local cases can fail only because the downloader turns the
    // address down, not because there is nothing to read.
    const auto secret = temp.folder.getChildFile ("secret.txt");
    secret.replaceWithText ("a local file that must not become an installer");

    struct Case
    {
        const char* name;
        juce::String url;
        juce::String expected;
    };
    // The gopher address uses the port of the running server: a refusal then comes from the scheme
    // and not from a closed port. The two cut bodies do reach the disk code, so for them the check
    // below also covers the clearing of the part file.
    const Case cases[] = {
        { "a chunked body without its end", hostile.url ("/chunked-cut"),
            "The download was interrupted - please try again." },
        { "a body shorter than its length", hostile.url ("/length-cut"),
            "The download was interrupted - please try again." },
        { "a local file", juce::URL (secret).toString (false), "Could not reach the download server." },
        { "another scheme", "gopher://127.0.0.1:" + juce::String (hostile.server.port) + "/x.zip",
            "Could not reach the download server." },
        { "a redirect to a local file", hostile.url ("/redirect-file"),
            "Could not reach the download server." },
        { "redirects without end", hostile.url ("/redirect-loop"), "Could not reach the download server." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = temp.folder.getChildFile ("Downloads/install.sh");
        // The progress callback may be null; the download then runs without reporting.
        EXPECT_EQ (mirapp::downloadWithFraction (c.url, target, nullptr), c.expected);
        EXPECT_FALSE (target.exists());
        EXPECT_FALSE (target.getSiblingFile ("install.sh.part").exists());
    }

    // A redirect on the same server is followed.
    const auto target = temp.folder.getChildFile ("Downloads/whole.zip");
    // Shows that the redirects above are refused for where they lead and not for being redirects.
    // The Downloads folder is not made by this test, so the downloader has to create it.
    EXPECT_EQ (mirapp::downloadWithFraction (hostile.url ("/redirect-home"), target, nullptr), "");
    EXPECT_EQ (mirtest::readBytes (target), hostile.body);
}

TEST (Downloader, NothingIsTouchedWhenTheServerRefusesOrCannotBeReached)
{
    DownloadServer server;
    TempFolder temp;
    // The parent folder does not exist yet. That it is still absent after each failure shows that
    // folders are made only once the server has accepted the request.
    const auto target = temp.folder.getChildFile ("not-yet/Plugin.zip");

    EXPECT_EQ (mirapp::downloadWithFraction (server.server.url ("/missing"), target, nullptr),
        "Download failed (404).");
    EXPECT_FALSE (target.getParentDirectory().exists());

    // Nothing listens on this port, so the connection itself fails and there is no status code to
    // put in the message.
    const auto closedPort = mirtest::unusedLoopbackPort();
    EXPECT_EQ (mirapp::downloadWithFraction ("http://127.0.0.1:" + juce::String (closedPort) + "/x.zip",
                   target, nullptr),
        "Could not reach the download server.");
    EXPECT_FALSE (target.getParentDirectory().exists());
}

TEST (Downloader, ProgressRisesBlockByBlockToExactlyOne)
{
    DownloadServer server;
    TempFolder temp;
    std::vector<double> fractions;
    const auto result =
        mirapp::downloadWithFraction (server.server.url ("/known"), temp.folder.getChildFile ("a.zip"),
            [&] (double f)
            {
                fractions.push_back (f);
                return true;
            });

    ASSERT_EQ (result, "");
    // 1000000 bytes in blocks of at most 65536 make 15.3 blocks, so at least 16 calls. Smaller
    // reads only add to the count.
    ASSERT_GE (fractions.size(), 16u); // one call per block of at most 64 KiB
    // The callback comes after a block has been counted, so even the first fraction is above 0.
    EXPECT_GT (fractions.front(), 0.0);
    EXPECT_TRUE (std::is_sorted (fractions.begin(), fractions.end()));
    // Exact equality holds, because a count divided by itself is exactly 1.0 in floating point.
    EXPECT_EQ (fractions.back(), 1.0);
}

TEST (Downloader, UnknownLengthReportsZeroThroughout)
{
    DownloadServer server;
    TempFolder temp;
    std::vector<double> fractions;
    ASSERT_EQ (mirapp::downloadWithFraction (server.server.url ("/unknown-length"),
                   temp.folder.getChildFile ("a.zip"),
                   [&] (double f)
                   {
                       fractions.push_back (f);
                       return true;
                   }),
        "");
    // Without this check the loop below would also pass if the callback were never called. The
    // calls matter even without a fraction, since their return value is what can stop the
    // download.
    ASSERT_FALSE (fractions.empty());
    for (auto f : fractions)
        EXPECT_EQ (f, 0.0);
}

TEST (Downloader, StoppingAtTheFirstBlockCancelsAndKeepsTheOldFile)
{
    DownloadServer server;
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("a.zip");
    target.replaceWithText ("previous");

    int calls = 0;
    // The slow path makes sure that most of the body is still unsent when the first block is
    // reported.
    const auto result = mirapp::downloadWithFraction (server.server.url ("/slow"), target,
        [&] (double)
        {
            ++calls;
            return false;
        });

    EXPECT_EQ (result, "Cancelled.");
    // One false is final: the callback is not asked again while the download is wound up.
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (temp.folder.getChildFile ("a.zip.part").exists());
    EXPECT_EQ (mirtest::readBytes (target), "previous");
}

TEST (Downloader, PartFileThatCannotBeOpenedIsReportedWithItsPath)
{
    DownloadServer server;
    TempFolder temp;
    // Deep enough that the whole path would not fit a status line.
    const auto folder = temp.folder.getChildFile (juce::String::repeatedString ("a-long-folder-name/", 6));
    const auto target = folder.getChildFile ("a.zip");
    const auto part = folder.getChildFile ("a.zip.part");
    // create also makes the missing parent folders, so "a.zip.part" itself becomes a folder. Being
    // non-empty, it cannot be removed like a stale part file either.
    part.getChildFile ("blocker").create(); // a non-empty folder where the part file must go

    const auto error = mirapp::downloadWithFraction (server.server.url ("/known"), target, nullptr);
    EXPECT_EQ (error, "Could not write " + mirapp::shownPath (part));
    // The path is shortened in its middle, so the file name at the end still tells the user which
    // file failed.
    EXPECT_TRUE (error.endsWith ("a.zip.part")) << error;
    EXPECT_EQ (error.length(), juce::String ("Could not write ").length() + mirapp::maxShownPathLength);
    EXPECT_FALSE (target.exists());
}

TEST (Downloader, FailedRenameKeepsThePartFileAndReportsTheTarget)
{
    DownloadServer server;
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("a.zip");
    target.getChildFile ("blocker").create(); // a non-empty folder cannot be replaced by a file

    EXPECT_EQ (mirapp::downloadWithFraction (server.server.url ("/known"), target, nullptr),
        "Could not save " + mirapp::shownPath (target));
    // All the bytes had arrived and only the last step failed, so the part file is kept whole and
    // the user does not lose the download.
    EXPECT_EQ (mirtest::readBytes (temp.folder.getChildFile ("a.zip.part")), server.body);
}

TEST (ShownPath, APathTooLongForASentenceKeepsItsStartAndItsFileName)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The extra 1 is the separator between the folder and the file name.
    const auto rootLength = root.getFullPathName().length() + 1;
    struct Case
    {
        int length; // of the whole path
        bool whole;
    };
    // One below the limit, at it, one above it, and far beyond it: a path of exactly the limit
    // must stay whole.
    for (const auto& c :
        { Case { mirapp::maxShownPathLength - 1, true }, Case { mirapp::maxShownPathLength, true },
            Case { mirapp::maxShownPathLength + 1, false }, Case { 4000, false } })
    {
        SCOPED_TRACE (c.length);
        // "-a.zip" has 6 characters, so the x's fill the rest. With a rootLength of 5 and a length
        // of 4000 there are 3989 of them, and 5 + 3989 + 6 = 4000. The file is never created; only
        // its path is used.
        const auto file =
            root.getChildFile (juce::String::repeatedString ("x", c.length - rootLength - 6) + "-a.zip");
        ASSERT_EQ (file.getFullPathName().length(), c.length);
        const auto shown = mirapp::shownPath (file);
        if (c.whole)
        {
            EXPECT_EQ (shown, file.getFullPathName());
            continue;
        }
        // A shortened path uses the full allowance, with the dots counted in.
        EXPECT_EQ (shown.length(), mirapp::maxShownPathLength);
        EXPECT_TRUE (shown.contains ("...")) << shown;
        // What stands before and after the dots must be real pieces of the path, taken from its
        // start and its end.
        EXPECT_TRUE (file.getFullPathName().startsWith (shown.upToFirstOccurrenceOf ("...", false, false)));
        EXPECT_TRUE (file.getFullPathName().endsWith (shown.fromLastOccurrenceOf ("...", false, false)));
        EXPECT_TRUE (shown.endsWith ("-a.zip"));
    }
}

#if ! JUCE_WINDOWS
// A file-size limit for one process exists on POSIX systems only.
TEST (Downloader, AWriteFailureSaysTheDiskFilledAndLeavesNothing)
{
    // A child process with a file-size limit of 200 KB fails its writes for real.
    DownloadServer server;
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("big.zip");

    // The child is this same test program, started with an argument that makes it download under
    // the limit. The limit holds for a whole process, so setting it here would also hit the files
    // of the other tests. The body of 1000000 bytes is five times the limit, so a write must fail
    // partway.
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--download-with-file-size-limit", "200000", server.server.url ("/known"),
        target.getFullPathName() }));
    // Read before waiting: a child whose output pipe is full would block and never finish.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));

    EXPECT_EQ (output.trim(), "Not enough disk space: the disk filled while downloading.");
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (temp.folder.getChildFile ("big.zip.part").exists());
}
#endif

TEST (Downloader, ChecksumMustMatchTheFileInAnyLetterCase)
{
    mirtest::TempFolder temp;
    const auto file = temp.folder.getChildFile ("a.bin");
    // Writes just these three bytes, with no line end; one more byte would give a different
    // digest.
    file.replaceWithText ("abc");
    const juce::String sha =
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"; // SHA-256 of "abc"

    EXPECT_EQ (mirapp::checkDownload (file, sha), "");
    EXPECT_EQ (mirapp::checkDownload (file, sha.toUpperCase()), "");
    // A changed digit, a digest one digit short and text that is no digest at all are treated
    // alike: none of them may pass as a match.
    for (auto wrong :
        { sha.replaceSection (0, 1, "c"), sha.dropLastCharacters (1), juce::String ("not hex") })
        EXPECT_EQ (mirapp::checkDownload (file, wrong),
            "The download is damaged (its checksum does not match). Please try again.");
}

namespace
{
/** How a server answers the second and later requests of a download whose first answer it cut. */
enum class Resume
{
    continues,        // 206 from the asked-for byte, when If-Range names this version
    ignoresRange,     // 200 with the whole file
    startsElsewhere,  // 206 from a byte after the asked-for one
    changedInBetween, // a new version: If-Range does not match, so 200 with the new file
    cutsEveryTime,    // every answer is cut halfway
    lastModifiedOnly, // as continues, naming the version by Last-Modified
    namesNoVersion,   // no ETag and no Last-Modified
    namesTwoVersions, // two ETag lines: neither can be sent back as the one version
    unsendableVersion // an ETag with a byte that may not go into a request's head
};

/** A server that cuts the first answer of "/file" at half its length, then answers as told. */
struct ResumeServer
{
    using Request = HttpTestServer::Request;
    using Answer = HttpTestServer::Answer;

    explicit ResumeServer (Resume how)
    {
        server.on ("/file",
            [this, how] (const Request& request, Answer& answer)
            {
                // The count spans all requests to this server, so just one answer is the first,
                // and each download under test needs a server of its own.
                const bool first = ++served == 1;
                // "bytes=200000-" gives 200000, as the number ends at the dash. Without a Range
                // header the text is empty and the result is 0.
                const auto range = request.header ("Range");
                const auto from =
                    (size_t) range.fromFirstOccurrenceOf ("bytes=", false, false).getLargeIntValue();
                // Compared with the version this answer itself will name. In the changedInBetween
                // case the client sends back "v1" while the second answer is already "v2", so the
                // range is not honoured and the new file goes out from its first byte.
                const bool matches = request.header ("If-Range").toStdString() == validator (how, first);

                std::string content = body, head;
                size_t start = 0;
                if (! first && how == Resume::changedInBetween)
                    content = newBody;
                // start stays 0 unless a range was asked for and the version matches, and a start
                // of 0 leads to a 200 with the whole content below.
                if (! first && range.isNotEmpty() && matches && how != Resume::ignoresRange)
                    start = how == Resume::startsElsewhere ? from + 1 : from;

                // Content-Range counts its last byte in, hence the minus 1: resuming at 200000 of
                // 400000 gives "bytes 200000-399999/400000".
                if (start > 0)
                    head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string (start)
                           + "-" + std::to_string (content.size() - 1) + "/" + std::to_string (content.size())
                           + "\r\n";
                else
                    head = "HTTP/1.1 200 OK\r\n";

                const auto part = content.substr (start);
                const bool cut = first || how == Resume::cutsEveryTime;
                // The length names the whole rest even when only half of it follows, so the client
                // can tell that the answer was cut. The first answer announces 400000 bytes and
                // sends 200000.
                if (! answer.write (head + versionLine (how, first) + "Content-Length: "
                                    + std::to_string (part.size()) + "\r\nConnection: close\r\n\r\n"))
                    return;
                answer.write (cut ? part.substr (0, part.size() / 2) : part);
                // Gives the client time to take in the bytes before the connection closes. The
                // tests expect the next range to start at exactly 200000, so none of them may be
                // lost.
                if (cut)
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
            });
        server.start();
    }

    static std::string validator (Resume how, bool first)
    {
        if (how == Resume::lastModifiedOnly)
            return "Sat, 12 Dec 2026 10:00:00 GMT";
        if (how == Resume::namesNoVersion)
            return "\x01"; // no request carries it
        // The quotes belong to the ETag's value and come back with it in If-Range, so they are
        // part of the comparison.
        return how == Resume::changedInBetween && ! first ? "\"v2\"" : "\"v1\"";
    }

    // Builds the header line with the value from validator, so that what a client sends back can
    // match. The cases with no, two or unsendable versions bypass it, as no If-Range is expected
    // from them.
    static std::string versionLine (Resume how, bool first)
    {
        if (how == Resume::namesNoVersion)
            return {};
        if (how == Resume::namesTwoVersions)
            return "ETag: \"v1\"\r\nETag: \"v2\"\r\n";
        if (how == Resume::unsendableVersion)
            return "ETag: \"v1\x7f\"\r\n";
        if (how == Resume::lastModifiedOnly)
            return "Last-Modified: " + validator (how, first) + "\r\n";
        return "ETag: " + validator (how, first) + "\r\n";
    }

    // The new version differs in length as well as in letters, so old bytes kept by mistake show
    // up in both.
    std::string body = bytes (400000), newBody = bytes (300000, 'A');
    std::atomic<int> served { 0 };
    HttpTestServer server;
};
} // namespace

TEST (Downloader, ACutDownloadResumesWhereItEndedOnlyWhenTheServerContinuesTheSameFile)
{
    const juce::String interrupted = "The download was interrupted - please try again.";
    struct Case
    {
        const char* name;
        Resume how;
        juce::String error;
        int requests;
        const char* secondRange; // the second request's Range header
        bool newFile = false;
    };
    // An empty secondRange means that the second request asks for the whole file again. A range
    // that starts elsewhere ends the download after two requests, while a cut answer is retried
    // until the retries run out. When the server ignores the range or the file has changed, the
    // 200000 bytes kept so far must be dropped before the new body is written.
    const Case cases[] = {
        { "cut once, then continued", Resume::continues, "", 2, "bytes=200000-" },
        { "the server ignores the range", Resume::ignoresRange, "", 2, "bytes=200000-" },
        { "a range that starts elsewhere", Resume::startsElsewhere, interrupted, 2, "bytes=200000-" },
        { "the file changed in between", Resume::changedInBetween, "", 2, "bytes=200000-", true },
        { "cut every time", Resume::cutsEveryTime, interrupted, 1 + mirapp::maxDownloadRetries,
            "bytes=200000-" },
        { "versioned by date", Resume::lastModifiedOnly, "", 2, "bytes=200000-" },
        { "no version named: starts over", Resume::namesNoVersion, "", 2, "" },
        { "two versions named: starts over", Resume::namesTwoVersions, "", 2, "" },
        { "a version that cannot be sent back: starts over", Resume::unsendableVersion, "", 2, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ResumeServer server (c.how);
        TempFolder temp;
        const auto target = temp.folder.getChildFile ("plugin.zip");

        std::vector<mirapp::DownloadProgress> readings;
        juce::String sha256;
        const auto error = mirapp::downloadCounting (
            server.server.url ("/file"), target,
            [&] (const mirapp::DownloadProgress& reading)
            {
                readings.push_back (reading);
                return true;
            },
            {}, &sha256);

        EXPECT_EQ (error, c.error);
        const auto requests = server.server.requests();
        // Stops the test here on a mismatch, because requests[1] is read next. Each case therefore
        // has to expect at least two requests.
        ASSERT_EQ ((int) requests.size(), c.requests);
        HttpTestServer::Request second { "/file", requests[1] };
        EXPECT_EQ (second.header ("Range"), c.secondRange);
        // Range and If-Range go together or not at all. A range without a version could join the
        // halves of two different files.
        EXPECT_EQ (second.header ("If-Range").isNotEmpty(), juce::String (c.secondRange).isNotEmpty());

        // The whole file, or nothing at all: no part file is left.
        EXPECT_FALSE (target.getSiblingFile ("plugin.zip.part").exists());
        if (c.error.isEmpty())
        {
            juce::MemoryBlock saved;
            ASSERT_TRUE (target.loadFileAsData (saved));
            // EXPECT_TRUE keeps a mismatch from printing hundreds of thousands of characters. The
            // bodies are plain letters, so going through text loses nothing.
            EXPECT_TRUE (saved.toString().toStdString() == (c.newFile ? server.newBody : server.body));
            // The checksum made as the bytes came covers the whole file, the kept part included.
            EXPECT_EQ (sha256, juce::SHA256 (saved.getData(), saved.getSize()).toHexString());
        }
        else
        {
            EXPECT_FALSE (target.exists());
        }

        // The wait before each retry is told as resuming, and the count never runs backwards
        // while the same file continues.
        const auto resumes =
            std::count_if (readings.begin(), readings.end(), [] (auto& r) { return r.resuming; });
        // One resuming reading for each request after the first. A second reading for the same
        // wait would break this count.
        EXPECT_EQ ((int) resumes, c.requests - 1);
        int attempt = 0;
        for (const auto& reading : readings)
        {
            if (reading.resuming)
            {
                EXPECT_EQ (reading.resumeAttempt, ++attempt); // 1, 2, 3: counted for the user
            }
        }
        // Only this case is checked, because a download that starts over begins its count again.
        if (c.how == Resume::continues)
        {
            for (size_t i = 1; i < readings.size(); ++i)
                EXPECT_GE (readings[i].received, readings[i - 1].received);
            // Both numbers describe the whole file of 400000 bytes, although the second answer
            // itself carries only 200000.
            EXPECT_EQ (readings.back().received, (juce::int64) server.body.size());
            EXPECT_EQ (readings.back().total, (juce::int64) server.body.size());
        }
    }
}

TEST (Downloader, CancellingWhileItWaitsToResumeDeletesThePartFile)
{
    ResumeServer server (Resume::cutsEveryTime);
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("plugin.zip");
    std::atomic<bool> cancel { false };

    const auto started = juce::Time::getMillisecondCounter();
    const auto error = mirapp::downloadCounting (
        server.server.url ("/file"), target,
        [&] (const mirapp::DownloadProgress& reading)
        {
            // Sets the flag but still returns true, so it is the separate cancel check that has to
            // end the wait, not the progress callback.
            if (reading.resuming)
                cancel = true;
            return true;
        },
        [&] { return cancel.load(); });

    EXPECT_EQ (error, "Cancelled.");
    // A single request shows that the download ended during the first wait and did not go on to a
    // retry.
    EXPECT_EQ (server.server.requests().size(), 1u);
    // The difference of the two unsigned counters stays right even if the counter wraps in
    // between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    EXPECT_FALSE (target.getSiblingFile ("plugin.zip.part").exists());
    EXPECT_FALSE (target.exists());
}

TEST (Downloader, ALengthTheDiskCannotHoldStopsBeforeAByteIsWritten)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Downloads").getChildFile ("huge.zip");
    // 10 GiB more than is free, so that space released while the test runs does not make the file
    // fit. The cast comes before the shift, because 10 << 30 does not fit a 32-bit int.
    const auto announced = temp.folder.getBytesFreeOnVolume() + ((juce::int64) 10 << 30);

    HttpTestServer server;
    server.on ("/huge",
        [announced] (const HttpTestServer::Request&, HttpTestServer::Answer& answer)
        {
            // Sends some of the body and then keeps the connection open until the client hangs up,
            // for 5 seconds at most. The failure must then come from the announced length and not
            // from a cut body.
            if (answer.sendHead (200, "application/zip", (size_t) announced))
                answer.write (std::string (100000, 'x'));
            answer.waitForHangUp (5000);
        });
    server.start();

    const auto error = mirapp::downloadCounting (server.url ("/huge"), target, {});
    // Only the start is compared: the size needed is known here, while the free space can change
    // during the run.
    EXPECT_TRUE (error.startsWith (
        "Not enough disk space: the download needs " + mirapp::shownSize (announced) + " and "))
        << error;
    EXPECT_EQ (server.requests().size(), 1u); // no retry: it would not fit the next time either
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (target.getSiblingFile ("huge.zip.part").exists());
}
