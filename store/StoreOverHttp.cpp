// The store the app ships with: the store client's requests to the address the data folder names,
// checked against the keys it trusts.

#include "store/Store.h"

namespace mirapp
{
namespace
{
class StoreOverHttp final : public Store
{
public:
    explicit StoreOverHttp (DataFolder folder)
        : data (std::move (folder))
    {
    }

    CatalogueReply catalogue (juce::int64 shownIssued, const CatalogueValidator& shown) override
    {
        return fetchCatalogue (data, shownIssued, shown);
    }

    SignInReply signIn (const juce::String& email, const juce::String& password, bool create) override
    {
        return create ? registerAccount (data, email, password) : mirapp::signIn (data, email, password);
    }

    void signOut (const juce::String& token) override { mirapp::signOut (data, token); }

private:
    const DataFolder data;
};
} // namespace

std::shared_ptr<Store> storeOverHttp (const DataFolder& data)
{
    return std::make_shared<StoreOverHttp> (data);
}
} // namespace mirapp
