#include "store/Account.h"

#include "platform/Platform.h"
#include "store/DataFolder.h"
#include "store/JsonText.h"

namespace mirapp
{
void saveAccount (const Account& account)
{
    const auto file = dataFolder().getChildFile ("account.json");

    if (account.token.isEmpty())
    {
        file.deleteFile();
        return;
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("email", account.email);
    object->setProperty ("token", account.token);
    const juce::var json (object);

    file.getParentDirectory().createDirectory();

    // The same bytes that File::replaceWithText would write: UTF-8, no byte-order mark, "\r\n".
    juce::MemoryOutputStream text;
    text.writeText (juce::JSON::toString (json, false, 15), false, false, "\r\n");
    platform::writePrivateFile (file, text.getMemoryBlock());
}

Account loadAccount()
{
    const auto file = dataFolder().getChildFile ("account.json");
    // A token left readable by others (an old copy, a restored backup) is narrowed to its owner.
    platform::keepPrivate (file);
    const auto json = parseOutsideJson (file);
    return { json["email"].toString(), json["token"].toString() };
}
} // namespace mirapp
