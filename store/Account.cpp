#include "store/Account.h"

#include "installer/Platform.h"
#include "store/DataFolder.h"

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
    const auto json = juce::JSON::parse (dataFolder().getChildFile ("account.json"));
    return { json["email"].toString(), json["token"].toString() };
}
} // namespace mirapp
