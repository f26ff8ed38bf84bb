/*
 * Keeps the store sign-in as a JSON file in the data folder and reads it back as outside data, so
 * a token that fails isUsableToken ends as an empty account with a sentence for the user.
 */
#include "store/Account.h"
#include "store/Catalogue.h"

#include "data/DataFolder.h"
#include "platform/Platform.h"
#include "store/JsonText.h"

namespace mirapp
{
void saveAccount (const Account& account, const DataFolder& data)
{
    const auto file = data.accountFile();

    if (account.token.isEmpty())
    {
        file.deleteFile();
        return;
    }

    auto* object = new juce::DynamicObject();
    object->setProperty (key::email, account.email);
    object->setProperty (key::token, account.token);
    // The var holds the object by reference count and frees it, so nothing here deletes it.
    const juce::var json (object);

    makeFolder (file.getParentDirectory());

    // The same bytes that File::replaceWithText would write: UTF-8, no byte-order mark, "\r\n".
    juce::MemoryOutputStream text;
    text.writeText (juce::JSON::toString (json, false, 15), false, false, "\r\n");
    platform::writePrivateFile (file, text.getMemoryBlock());
}

bool isUsableToken (const juce::var& token)
{
    // A text never has more characters than UTF-8 bytes, so after the byte test shownText cannot
    // cut it short; a difference means a character was dropped or changed. "ab\ncd" comes back as
    // "abcd" and is refused.
    return token.isString() && token.toString().isNotEmpty()
           && token.toString().getNumBytesAsUTF8() <= maxTokenBytes
           && shownText (token, (int) maxTokenBytes) == token.toString();
}

StoredAccount loadStoredAccount (const DataFolder& data)
{
    const auto file = data.accountFile();
    // Without a file nobody is signed in, so there is no problem to report.
    if (! file.exists())
        return {};

    // A token left readable by others (an old copy, a restored backup) is narrowed to its owner.
    platform::keepPrivate (file);
    const auto json = parseOutsideJson (file, readLimit::account);
    const auto& token = json[key::token];
    if (! isUsableToken (token))
        return {
            {},
            "The saved sign-in could not be used, so you are logged out. Log in again to use your Mirelund ID."
        };

    return { { json[key::email].toString(), token.toString() }, {} };
}

Account loadAccount (const DataFolder& data)
{
    return loadStoredAccount (data).account;
}
} // namespace mirapp
