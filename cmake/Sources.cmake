# The app's sources, for the Linux and the Windows build alike. Each concern that differs between
# systems has one file per system, named after it, and it is chosen here and nowhere else.
# What any POSIX system shares is in files of their own ("Posix"), beside each system's own.
if(WIN32)
    set(mirelund_system Windows)
    set(mirelund_posix_or_windows Windows)
else()
    set(mirelund_system Linux)
    set(mirelund_posix_or_windows Posix)
endif()

# The half that does not draw: store client, data folder, downloader, installer pipeline and the
# platform seam.
set(mirelund_service_sources
    store/Account.cpp
    store/Catalogue.cpp
    store/CatalogueCache.cpp
    store/CatalogueSignature.cpp
    store/InstallMethod.cpp
    store/JsonText.cpp
    store/Picture.cpp
    store/PictureDecode.cpp
    store/Product.cpp
    store/StoreClient.cpp
    store/StoreOverHttp.cpp
    store/Version.cpp
    transfer/Downloader.cpp
    transfer/HeaderLines.cpp
    transfer/TransferCurl.cpp
    data/DataFolder.cpp
    data/DiskSpace.cpp
    data/FileHash.cpp
    data/InstallRecord.cpp
    data/ShownPath.cpp
    installer/InstallerOutput.cpp
    installer/ExitCodes.cpp
    installer/InstallerKind.cpp
    installer/PluginBundles.cpp
    installer/BundlePlacing.cpp
    installer/ElevatedPlacing.cpp
    installer/kinds/Bundles.cpp
    installer/kinds/Script.cpp
    installer/kinds/DebianPackage.cpp
    installer/kinds/WindowsProgram.cpp
    installer/kinds/Nsis.cpp
    installer/kinds/Inno.cpp
    installer/kinds/WindowsInstallerPackage.cpp
    installer/kinds/WixBundle.cpp
    installer/kinds/OtherProgram.cpp
    installer/kinds/Unknown.cpp
    installer/InstallerNaming.cpp
    installer/InstallerFinder.cpp
    installer/ProgramRunner.cpp
    installer/InstallPipeline.cpp
    installer/ProductOperation.cpp
    installer/Unpacker.cpp
    installer/UnpackerLibarchive.cpp
    installer/ZipEntryTypes.cpp
    installer/FileKind.cpp
    installer/ProgramStart${mirelund_system}.cpp
    installer/ComputerWord.cpp
    installer/DebianPackage.cpp
    installer/DebianPackage${mirelund_system}.cpp
    # The elevated side of an installation: the app's own program, run with the rights.
    installer/CheckedRun.cpp
    installer/CheckedRun${mirelund_posix_or_windows}.cpp
    platform/Platform${mirelund_system}.cpp
    platform/SystemFonts${mirelund_system}.cpp
    platform/DesktopScale${mirelund_system}.cpp
    platform/DesktopNotifier${mirelund_system}.cpp
    platform/UnpackFolder${mirelund_posix_or_windows}.cpp
    platform/ArchiveLibrary${mirelund_system}.cpp
    # The model the views listen to, and the rules of the products they draw, callable without a
    # window.
    model/CatalogueBuild.cpp
    model/CatalogueFeed.cpp
    model/CatalogueSchedule.cpp
    model/DownloadMeter.cpp
    model/GridShape.cpp
    model/InstallRecords.cpp
    model/JobQueue.cpp
    model/ProductRules.cpp
    model/NoticeText.cpp
    model/OperationQueue.cpp
    model/ProductFacts.cpp
    model/ProductFilter.cpp
    model/ProductList.cpp
    model/ProductPictures.cpp
    model/QueueProgress.cpp
    model/ProductSort.cpp
    model/StoreModel.cpp
    model/AccountSession.cpp
    model/AppUpdate.cpp
    model/StoreModelCatalogue.cpp
    model/StoreModelInstall.cpp
    model/WorkNotices.cpp)

if(NOT WIN32)
    # What the POSIX platform functions and the Linux files share: the calls Linux's kernel makes its
    # own way, and the libX11 and GLib calls made without linking them.
    list(APPEND mirelund_service_sources platform/PlatformPosix.cpp platform/KernelCallsLinux.cpp
        platform/X11Linux.cpp platform/GioLinux.cpp)
endif()

# Everything of the app but its entry point; the app and the tests both link it.
set(mirelund_app_sources
    platform/InstanceChannel${mirelund_system}.cpp
    platform/WindowLimits${mirelund_system}.cpp
    app/MirelundApplication.cpp
    ui/Announcer.cpp
    ui/AppLnF.cpp
    ui/AppView.cpp
    ui/AppViewDetails.cpp
    ui/AppViewProductMenu.cpp
    ui/AppViewSignIn.cpp
    ui/FontLnF.cpp
    ui/CodePointTypeface.cpp
    ui/HoverTooltips.cpp
    ui/PictureLoader.cpp
    ui/ProductGrid.cpp
    ui/ProductCard.cpp
    ui/ProductDetails.cpp
    ui/Sheet.cpp
    ui/StatusStrip.cpp
    ui/FilterBar.cpp
    ui/HeaderBar.cpp
    ui/TextFit.cpp
    ui/WindowPlacement.cpp
    ui/RepaintFallback.cpp)
