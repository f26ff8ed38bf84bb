// What the half-hourly catalogue poll costs a store: HTTP bytes and requests a day for 10,000
// clients, with catalogues of 100 and 10,000 products on a real static host (nginx on loopback,
// gzip and ETags on, as hosts and CDNs serve files). Measured from the real exchanges of the app's
// own client, read from the host's access log, and scaled by the polls of a day (48) for a
// catalogue that changes once a day:
//   unconditional, uncompressed: 48 whole answers;
//   conditional: 1 whole answer and 47 answers of 304;
//   conditional and compressed (what the app does): the same, the whole answer gzipped.
// A signed store adds the signature file (a few hundred bytes) once a change.

#include "SampleCatalogue.h"
#include "data/DataFolder.h"
#include "store/StoreClient.h"

#include <iomanip>
#include <iostream>
#include <stdlib.h>
#include <thread>

namespace
{
constexpr int clients = 10000, pollsADay = 48, changesADay = 1;

/** The catalogue with what a real entry carries besides: checksum, picture, date and notes. */
juce::String realisticCatalogue (int count)
{
    auto catalogue = mirbench::makeCatalogue (count);
    auto& products = *catalogue["products"].getArray();
    for (int i = 0; i < products.size(); ++i)
    {
        auto* product = products.getReference (i).getDynamicObject();
        auto* sums = new juce::DynamicObject();
        sums->setProperty ("linux",
            juce::String::repeatedString (juce::String::toHexString ((juce::int64) i * 2654435761LL), 8)
                .substring (0, 64));
        product->setProperty ("sha256", juce::var (sums));
        product->setProperty ("image",
            "https://cdn.example.com/pictures/plugin-" + juce::String (i) + ".png");
        product->setProperty ("released", "2026-11-" + juce::String (10 + i % 18));
        product->setProperty ("notes", "Fixes a crash when the host changes the sample rate while playing.");
    }
    catalogue.getDynamicObject()->setProperty ("issued", 42);
    return juce::JSON::toString (catalogue);
}

/** nginx serving root on a free loopback port, logging each request's bytes both ways. */
struct StaticHost
{
    explicit StaticHost (const juce::File& folder)
        : root (folder)
    {
        for (int attempt = 0; attempt < 20 && ! running; ++attempt)
        {
            port = 20000 + juce::Random::getSystemRandom().nextInt (20000);
            const auto config = root.getChildFile ("nginx.conf");
            config.replaceWithText (
                "daemon off;\nmaster_process off;\npid " + root.getChildFile ("nginx.pid").getFullPathName()
                + ";\nerror_log " + root.getChildFile ("error.log").getFullPathName()
                + ";\nevents {}\nhttp {\n    log_format bytes '$uri $status $request_length $bytes_sent';\n"
                  "    access_log "
                + log().getFullPathName() + " bytes;\n    client_body_temp_path " + root.getFullPathName()
                + "/body;\n    proxy_temp_path " + root.getFullPathName() + "/proxy;\n    fastcgi_temp_path "
                + root.getFullPathName() + "/fastcgi;\n    uwsgi_temp_path " + root.getFullPathName()
                + "/uwsgi;\n    scgi_temp_path " + root.getFullPathName()
                + "/scgi;\n    gzip on;\n    gzip_types application/json;\n    server {\n        listen 127.0.0.1:"
                + juce::String (port) + ";\n        root " + root.getChildFile ("site").getFullPathName()
                + ";\n        location /api/ { types {} default_type application/json; }\n    }\n}\n");
            const auto nginx = juce::File ("/usr/sbin/nginx").existsAsFile()
                                   ? juce::String ("/usr/sbin/nginx")
                                   : juce::String ("nginx");
            process.start (
                juce::StringArray { nginx, "-p", root.getFullPathName(), "-c", config.getFullPathName() });
            for (int wait = 0; wait < 100 && ! running; ++wait)
            {
                juce::StreamingSocket probe;
                running = probe.connect ("127.0.0.1", port, 100);
                if (! running)
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
            if (! running)
                process.kill();
        }
    }

    ~StaticHost() { process.kill(); }

    juce::File log() const { return root.getChildFile ("access.log"); }

    /** The bytes of the requests logged since the last call, both ways, one a request. */
    std::vector<juce::int64> takeExchanges()
    {
        std::vector<juce::int64> bytes;
        const auto lines = juce::StringArray::fromLines (log().loadFileAsString());
        for (int i = linesTaken; i < lines.size(); ++i)
            if (const auto fields = juce::StringArray::fromTokens (lines[i], " ", ""); fields.size() == 4)
                bytes.push_back (fields[2].getLargeIntValue() + fields[3].getLargeIntValue());
        linesTaken = lines.size() - (lines[lines.size() - 1].isEmpty() ? 1 : 0);
        return bytes;
    }

    juce::File root;
    juce::ChildProcess process;
    int port = 0, linesTaken = 0;
    bool running = false;
};

juce::String size (double bytes)
{
    const char* units[] = { "B", "kB", "MB", "GB", "TB" };
    int unit = 0;
    while (bytes >= 1000.0 && unit < 4)
    {
        bytes /= 1000.0;
        ++unit;
    }
    return juce::String (bytes, unit == 0 ? 0 : 2) + " " + units[unit];
}
} // namespace

int main()
{
    // The app's client reads the store's address from its data folder: a temporary one.
    struct TemporaryFolder
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("mirelund-polling", {}, false);
        ~TemporaryFolder() { folder.deleteRecursively(); }
    } temporary;
    const auto folder = temporary.folder;
    folder.getChildFile ("config").createDirectory();
    setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    StaticHost host (folder);
    if (! host.running)
    {
        std::cerr << "nginx could not be started (scripts/deps.sh nginx-light installs it)\n";
        return 1;
    }
    mirapp::writeTextFile (mirapp::DataFolder::ofThisUser().serverFile(),
        "http://127.0.0.1:" + juce::String (host.port));

    for (const int products : { 100, 10000 })
    {
        const auto catalogue = host.root.getChildFile ("site").getChildFile ("api").getChildFile ("catalog");
        catalogue.getParentDirectory().createDirectory();
        catalogue.replaceWithText (realisticCatalogue (products));
        host.takeExchanges();

        // Unconditional and uncompressed, as the app asked before.
        const auto plain =
            mirapp::call (mirapp::DataFolder::ofThisUser(), "GET", mirapp::cataloguePath, {}, {});
        // Conditional only.
        mirapp::CallExtras conditional;
        for (const auto& header : plain.headers)
            if (header.startsWithIgnoreCase ("ETag:"))
                conditional.headers.add (
                    "If-None-Match: " + header.fromFirstOccurrenceOf (":", false, false).trim());
        const auto plainNotModified = mirapp::call (mirapp::DataFolder::ofThisUser(), "GET",
            mirapp::cataloguePath, {}, {}, conditional);
        // What the app does: conditional and compressed.
        const auto whole = mirapp::fetchCatalogue();
        const auto notModified =
            mirapp::fetchCatalogue (mirapp::DataFolder::ofThisUser(), 0, whole.validator);

        const auto exchanges = host.takeExchanges();
        if (plain.status != 200 || plainNotModified.status != 304 || whole.error.isNotEmpty()
            || ! notModified.unchanged || exchanges.size() != 4)
        {
            std::cerr << "the host did not answer as expected\n";
            return 1;
        }
        const double plainBytes = (double) exchanges[0], compressedBytes = (double) exchanges[2],
                     plainNotModifiedBytes = (double) exchanges[1], notModifiedBytes = (double) exchanges[3];

        const auto line =
            [&] (const char* mode, double wholeAnswers, double wholeBytes, double notModifiedEach)
        {
            const double perClient = wholeAnswers * wholeBytes + (pollsADay - wholeAnswers) * notModifiedEach;
            std::cout << "polling, " << products << " products (" << size (plainBytes) << "), " << clients
                      << " clients a day, " << mode << ": " << clients * pollsADay << " requests, "
                      << size (perClient * clients) << std::endl;
        };
        line ("unconditional, uncompressed", pollsADay, plainBytes, plainBytes);
        line ("conditional", changesADay, plainBytes, plainNotModifiedBytes);
        line ("conditional and compressed", changesADay, compressedBytes, notModifiedBytes);
    }
    return 0;
}
