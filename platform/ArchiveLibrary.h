#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace mirapp::platform
{
/** The libarchive calls the unpacker makes. On Linux they are looked up in libarchive when the first
    archive is unpacked: linked, libarchive and what it links (libxml2 and ICU's data among them)
    were loaded before the window could show, for work that comes only with an install. On Windows
    the library is linked in. */
struct ArchiveCalls
{
#define MIRELUND_ARCHIVE_CALLS(X)                \
    X (archive_read_new)                         \
    X (archive_read_free)                        \
    X (archive_read_support_format_zip_seekable) \
    X (archive_read_support_format_tar)          \
    X (archive_read_support_filter_gzip)         \
    X (archive_read_support_filter_xz)           \
    X (archive_read_support_filter_bzip2)        \
    X (archive_read_support_filter_zstd)         \
    X (archive_filter_code)                      \
    X (archive_read_open_filename)               \
    X (archive_read_next_header)                 \
    X (archive_read_data_block)                  \
    X (archive_entry_size)                       \
    X (archive_entry_size_is_set)                \
    X (archive_entry_perm)                       \
    X (archive_entry_filetype)                   \
    X (archive_entry_pathname_utf8)              \
    X (archive_entry_hardlink)                   \
    X (archive_entry_symlink_utf8)

#define MIRELUND_ARCHIVE_POINTER(name) decltype (&::name) name = nullptr;
    MIRELUND_ARCHIVE_CALLS (MIRELUND_ARCHIVE_POINTER)
#undef MIRELUND_ARCHIVE_POINTER
};

/** The calls, found once on the first call; null when libarchive or any of them cannot be had. */
const ArchiveCalls* archiveCalls();
} // namespace mirapp::platform
