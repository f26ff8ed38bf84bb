#include "store/Account.h"
#include "store/Catalogue.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"
#include "store/JsonText.h"

namespace mirapp
{
void saveAccount (const Account& account)
{
    const auto file = accountFile();

    if (account.token.isEmpty())
    {
        file.deleteFile();
        return;
    }

    auto* object = new juce::DynamicObject();
    object->setProperty (key::email, account.email);
    object->setProperty (key::token, account.token);
    const juce::var json (object);

    makeFolder (file.getParentDirectory());

    // The same bytes that File::replaceWithText would write: UTF-8, no byte-order mark, "\r\n".
    juce::MemoryOutputStream text;
    text.writeText (juce::JSON::toString (json, false, 15), false, false, "\r\n");
    platform::writePrivateFile (file, text.getMemoryBlock());
}

Account loadAccount()
{
    const auto file = accountFile();
    // A token left readable by others (an old copy, a restored backup) is narrowed to its owner.
    platform::keepPrivate (file);
    const auto json = parseOutsideJson (file, readLimit::account);
    return { json[key::email].toString(), json[key::token].toString() };
}
} // namespace mirapp
