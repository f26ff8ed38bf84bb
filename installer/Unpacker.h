#pragma once

#include <juce_core/juce_core.h>

namespace mirapp
{
/** What an archive may unpack to before it is taken for a bomb. */
struct UnpackLimits
{
    juce::int64 maxBytes = (juce::int64) 16 << 30;
    juce::int64 maxTimesArchiveSize = 100;
    int maxEntries = 200000; // folders count too
    int maxPathParts = 64;
    int maxPathBytes = 1024;
};

/** Unpacks a zip or a tar archive (bare, or compressed with gzip, xz, bzip2 or zstd) into folder, which must
   exist. Nothing is written outside it: an entry with an absolute path, a ".." part or a link whose target
   leaves the folder refuses the whole archive, and nothing is written through a link. Links that stay inside
   are kept where the system's reader can tell them. Stops between entries and blocks ("Cancelled.") when the
   job it runs in is asked to exit or shouldStop (optional) says so. Returns an empty string on success,
   otherwise a sentence for the user; on failure the folder may hold part of the archive. */
juce::String unpackArchive (const juce::File& archive, const juce::File& folder,
    const UnpackLimits& limits = {}, const std::function<bool()>& shouldStop = {});

/** The parts of a path in an archive, split at "/" and "\" alike, empty ones and "." kept. */
juce::StringArray partsOf (const juce::String& path);

/** True when a path from an archive, relative to the unpack folder, stays inside it: not empty, not
    absolute, no drive letter, no ".." part (either separator counts). */
bool staysInside (const juce::String& pathInArchive);

/** True when a link at linkPath (relative to the unpack folder) pointing at target resolves inside
    the folder, read lexically; a target that is absolute never does. */
bool linkStaysInside (const juce::String& linkPath, const juce::String& target);

namespace unpackMessage
{
inline constexpr const char* notAZip = "The download is not a valid zip file.";
inline constexpr const char* notATar = "The download is not a valid tar archive.";
inline constexpr const char* damaged =
    "The download is damaged (its contents do not check out). Please try again.";
inline constexpr const char* outside =
    "The download tries to place files outside its own folder, so it was not unpacked.";
inline constexpr const char* specialFile =
    "The download is damaged (it holds a special file), so it was not unpacked.";
inline constexpr const char* tooLarge =
    "The download unpacks to far more than it should, so it was not unpacked.";
inline constexpr const char* diskFull = "Not enough disk space?";
inline constexpr const char* sameName =
    "The download is damaged (it holds two entries of one name), so it was not unpacked.";
inline constexpr const char* badName =
    "The download is damaged (it holds a name this system cannot use), so it was not unpacked.";
inline constexpr const char* tooDeep =
    "The download is damaged (its folders nest too deeply), so it was not unpacked.";
inline constexpr const char* cancelled = "Cancelled.";
inline constexpr const char* noReader =
    "The download could not be unpacked: this computer lacks libarchive, which reads zip and tar files.";
} // namespace unpackMessage
} // namespace mirapp
