# The test tables both systems run, and their helpers, relative to tests/. The Linux test program
# and the Windows one add what is theirs alone.
set(mirelund_shared_test_sources
    helpers/HttpTestServer.cpp
    helpers/HostileServer.cpp
    helpers/TestFolders.cpp
    helpers/Installers.cpp
    helpers/RawZip.cpp
    helpers/MessagePump.cpp
    helpers/StoreFixture.cpp
    TransferTests.cpp
    JsonTextTests.cpp
    StoreClientTests.cpp
    CatalogueSignatureTests.cpp
    AccountFileTests.cpp
    DataFolderTests.cpp
    DownloaderTests.cpp
    InstallerRunnerTests.cpp
    UnpackerTests.cpp
    InstallPipelineTests.cpp
    VersionAndCatalogueRulesTests.cpp
    ProductFilterTests.cpp
    ProductSortTests.cpp
    NoticeTextTests.cpp
    FolderStampTests.cpp
    PictureTests.cpp
    DownloadMeterTests.cpp
    StoreModelStressTests.cpp)
