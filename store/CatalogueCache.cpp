/*
 * Keeps a catalogue answer on disk with its signature in a second file, and the lowest issue
 * number still accepted in a third. When signatures are required, reading gives the catalogue back
 * only if one of the store keys signed its bytes, they parse to an object and its issue number is
 * not below that floor. When they are not required, the file is just parsed. Raising the floor is
 * a separate call, which reading does not make.
 */
#include "store/CatalogueCache.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"
#include "store/JsonText.h"

namespace mirapp
{
juce::File catalogueSignatureCacheFile (const DataFolder& data)
{
    return data.catalogueCacheFile().getSiblingFile ("catalog.sig");
}

bool writeCatalogueCache (const SignedCatalogue& answer, const DataFolder& data)
{
    const auto signature = catalogueSignatureCacheFile (data);
    // Both files are siblings, so this folder serves the catalogue written last as well.
    if (! makeFolder (signature.getParentDirectory()))
        return false;

    // The signature first: bytes that outlive a failed write fail their check, never pass it.
    bool written = true;
    // One file holds either form, header lines winning over a detached signature. With neither,
    // the old file goes, so it is not left beside a body it does not belong to.
    if (! answer.headerLines.isEmpty())
    {
        const auto lines = answer.headerLines.joinIntoString ("\n");
        written = platform::writePrivateFile (signature,
            juce::MemoryBlock (lines.toRawUTF8(), lines.getNumBytesAsUTF8()));
    }
    else if (! answer.detached.isEmpty())
        written = platform::writePrivateFile (signature, answer.detached);
    else
        signature.deleteFile();

    return written && platform::writePrivateFile (data.catalogueCacheFile(), answer.body);
}

CachedCatalogue readCatalogueCache (const DataFolder& data)
{
    const auto file = data.catalogueCacheFile();
    if (! file.existsAsFile())
        return {};

    const auto trusted = trustedStoreKeys (data);
    if (! trusted.signatureRequired())
        return { parseOutsideJson (file, readLimit::catalogue), {} };
    if (trusted.problem.isNotEmpty())
        return { {}, trusted.problem };

    SignedCatalogue kept;
    juce::MemoryBlock signature;
    if (! readDataFile (file, readLimit::catalogue, kept.body)
        || ! readDataFile (catalogueSignatureCacheFile (data), (size_t) maxDetachedSignatureBytes, signature))
        return { {}, unsignedCache };

    const auto text = signature.toString();
    // The writer's two forms are told apart by the header name at the start. A detached signature
    // is kept as the raw block, because turning its bytes into text could change them.
    if (text.startsWith (juce::String (signatureHeader) + ":"))
        kept.headerLines = juce::StringArray::fromLines (text);
    else
        kept.detached = signature;

    if (! isSignedByOneOf (kept, trusted.keys))
        return { {}, unsignedCache };

    // Parses the very bytes that were just checked; reading the file again could give others.
    // Bytes that are not UTF-8 become a void var, which the object test below refuses.
    const auto* bytes = static_cast<const char*> (kept.body.getData());
    const auto size = (int) kept.body.getSize();
    const auto catalogue = juce::CharPointer_UTF8::isValidString (bytes, size)
                               ? parseOutsideJson (juce::String::fromUTF8 (bytes, size))
                               : juce::var();
    const auto issued = issuedIn (kept.body);
    if (catalogue.getDynamicObject() == nullptr || ! issued)
        return { {}, unsignedCache };
    // An older signed copy put in its place would bring back what was withdrawn.
    if (*issued < issuedFloor (data))
        return { {}, olderCache };
    return { catalogue, {} };
}

juce::int64 issuedFloor (const DataFolder& data)
{
    return issuedNumber (readTextFile (data.issuedFloorFile(), readLimit::smallText).trim()).value_or (0);
}

bool raiseIssuedFloor (const DataFolder& data, juce::int64 issued)
{
    // With a floor of 7, 6 and 7 return true without a write and 8 replaces it, so the floor never
    // goes down here. False means the new number could not be stored.
    if (issued <= issuedFloor (data))
        return true;
    const auto text = juce::String (issued);
    return makeFolder (data.folder())
           && platform::writePrivateFile (data.issuedFloorFile(),
               juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace mirapp
