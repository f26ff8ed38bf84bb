/*
 * Gives products their pictures from the cache and queues a background job for each address not
 * there yet. A fetched picture is not put on a product here: the job hops back to the message
 * thread and onArrived passes on its file.
 */
#include "model/ProductPictures.h"

#include "store/Picture.h"

namespace mirapp
{
void ProductPictures::fill (juce::Array<ProductState>& products)
{
    for (auto& record : products)
    {
        const auto url = record.product.pictureUrl;
        if (url.isEmpty() || record.picture != juce::File())
            continue;

        if (const auto file = pictureCacheFile (url, data); file.existsAsFile())
        {
            record.picture = file;
        }
        else if (! asked.contains (url))
        {
            // Noted before the job runs, so two products sharing an address queue one fetch, and a
            // failed one is not queued again by the next fill.
            asked.add (url);
            jobs.add (
                [pictures = juce::WeakReference<ProductPictures> (this), url, data = data]
                {
                    if (! fetchPicture (url, data))
                        return;
                    juce::MessageManager::callAsync (
                        [pictures, url, data]
                        {
                            if (auto* p = pictures.get(); p != nullptr && p->onArrived)
                                p->onArrived (url, pictureCacheFile (url, data));
                        });
                });
        }
    }
}

void ProductPictures::prune (const juce::Array<ProductState>& products)
{
    // The addresses are copied out because the job runs later, on another thread, and must not
    // touch the products.
    juce::StringArray inUse;
    for (const auto& record : products)
        if (const auto url = record.product.pictureUrl; url.isNotEmpty())
            inUse.add (url);

    // On the pictures' own queue, after the fetches this catalogue asked for.
    jobs.add ([inUse, data = data] { prunePictureCache (inUse, data); });
}
} // namespace mirapp
