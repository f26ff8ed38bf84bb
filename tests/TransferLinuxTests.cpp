/*
 * Points the store client and the downloader at a loopback https server whose certificate no
 * authority signed, and expects both to give up during the TLS handshake. The server's constructor
 * makes the certificate with the openssl tool, binds a port and listens on a thread of its own.
 * Its request counter, shared with the test, shows that nothing got as far as a request.
 */
#include "TestFolders.h"
#include "store/StoreClient.h"
#include "transfer/Downloader.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace
{
/** An https server on loopback with a certificate it signed itself, made fresh for the test. */
struct SelfSignedServer
{
    SelfSignedServer()
    {
        const auto key = temp.folder.getChildFile ("key.pem").getFullPathName();
        const auto certificate = temp.folder.getChildFile ("cert.pem").getFullPathName();
        juce::ChildProcess openssl;
        // The tool must start, end within 60 s and exit with 0. -nodes leaves the key without a
        // passphrase, so the server can load it unattended.
        made = openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                   "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1" })
               && openssl.waitForProcessToFinish (60000) && openssl.getExitCode() == 0;
        // Leaves server null and the thread not joinable, the two states the destructor checks
        // for.
        if (! made)
            return;

        server = std::make_unique<httplib::SSLServer> (certificate.toRawUTF8(), key.toRawUTF8());
        server->Get (".*",
            [this] (const httplib::Request&, httplib::Response& res)
            {
                ++requests;
                res.set_content (R"({"products": []})", "application/json");
            });
        port = server->bind_to_any_port ("127.0.0.1");
        thread = std::thread ([this] { server->listen_after_bind(); });
        // Until the server runs, the test could connect too early, or the destructor's stop()
        // could come before there is anything to stop.
        while (! server->is_running())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ~SelfSignedServer()
    {
        // stop() makes listen_after_bind() return; joining first would wait for ever.
        if (server != nullptr)
            server->stop();
        if (thread.joinable())
            thread.join();
    }

    mirtest::TempFolder temp;
    bool made = false;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    std::atomic<int> requests { 0 };
    int port = 0;
};
} // namespace

TEST (TransferLinux, CertificatesAreCheckedAndASelfSignedOneIsRefused)
{
    SelfSignedServer tls;
    ASSERT_TRUE (tls.made) << "openssl could not make a certificate";
    const auto address = "https://127.0.0.1:" + juce::String (tls.port);

    mirtest::ScopedDataFolder data;
    mirtest::pointStoreAt (address);
    const auto reply = mirapp::call (mirtest::data(), "GET", "/api/catalog", {}, "tok");
    EXPECT_EQ (reply.error, "Could not reach the Mirelund store: check the internet connection.");
    EXPECT_TRUE (reply.json.isVoid());

    mirtest::TempFolder temp;
    const auto target = temp.folder.getChildFile ("a.zip");
    EXPECT_EQ (mirapp::downloadWithFraction (address + "/a.zip", target, nullptr),
        "Could not reach the download server.");
    EXPECT_FALSE (target.exists());

    // The handshake failed before any request was made.
    EXPECT_EQ (tls.requests.load(), 0);
}
