#include "store/StoreClient.h"

#include "store/DataFolder.h"

namespace mirapp
{
juce::String storeBaseAddress()
{
    const auto file = dataFolder().getChildFile ("server.txt");

    if (file.existsAsFile())
    {
        const auto text = file.loadFileAsString().trim();

        if (text.startsWith ("http"))
            return text.trimCharactersAtEnd ("/");
    }

    return defaultStoreOrigin;
}

Reply call (const juce::String& method, const juce::String& path, const juce::var& body,
    const juce::String& token)
{
    Reply reply;
    const bool post = method == "POST";
    juce::URL url (storeBaseAddress() + path);

    juce::String headers = "Accept: application/json";
    if (token.isNotEmpty())
        headers << "\r\nAuthorization: Bearer " << token;
    if (post)
        headers << "\r\nContent-Type: application/json";

    if (post)
    {
        const auto payload = body.isVoid() ? juce::var (new juce::DynamicObject()) : body;
        url = url.withPOSTData (juce::JSON::toString (payload, false, 15));
    }

    const auto options = juce::URL::InputStreamOptions (
        post ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress)
                             .withExtraHeaders (headers)
                             .withConnectionTimeoutMs (15000)
                             .withStatusCode (&reply.status);

    const auto stream = url.createInputStream (options);

    if (stream == nullptr)
    {
        reply.error = "Could not reach the Mirelund store. Check the internet connection.";
        return reply;
    }

    reply.json = juce::JSON::parse (stream->readEntireStreamAsString());

    const auto storeError = reply.json.isObject() ? reply.json["error"].toString() : juce::String();

    if (reply.status > 399 || (reply.status == 0 && reply.json.isVoid()))
        reply.error = storeError.isNotEmpty()
                          ? storeError
                          : "The store answered with an error (" + juce::String (reply.status) + ").";
    else
        reply.error = storeError;

    return reply;
}
} // namespace mirapp
