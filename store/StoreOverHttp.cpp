// The store the app ships with: the store client's requests to the address the data folder names.

#include "store/Store.h"

namespace mirapp
{
namespace
{
class StoreOverHttp final : public Store
{
public:
    CatalogueReply catalogue (juce::int64 shownIssued, const CatalogueValidator& shown) override
    {
        return fetchCatalogue (shownIssued, shown);
    }

    SignInReply signIn (const juce::String& email, const juce::String& password, bool create) override
    {
        return create ? registerAccount (email, password) : mirapp::signIn (email, password);
    }

    void signOut (const juce::String& token) override { mirapp::signOut (token); }
};
} // namespace

std::shared_ptr<Store> storeOverHttp()
{
    return std::make_shared<StoreOverHttp>();
}
} // namespace mirapp
