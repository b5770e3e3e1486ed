// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OFFERCACHE_H
#define MIRELO_SERVER_OFFERCACHE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace mirelo::server {

class Store;

/*! The known products and the answer each one's reports get (its active survey offers),
 *  held in memory so that answering a report costs no query. refresh() reloads them when
 *  the store's offers version has changed, whichever process changed it.
 */
class OfferCache
{
public:
    struct Snapshot
    {
        std::int64_t version = -1;
        //! Product -> answer body {"surveys":[...]}.
        std::unordered_map<std::string, std::string> answers;

        bool hasProduct(const std::string &product) const { return answers.count(product) != 0; }
        //! The product's answer, or one without offers for a product not (yet) known.
        const std::string &answerFor(const std::string &product) const;
    };

    std::shared_ptr<const Snapshot> current() const;
    //! Reloads from \a store when its offers version differs from the one held. Throws StoreError.
    void refresh(Store &store);

private:
    mutable std::mutex mutex;
    std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>();
};

} // namespace mirelo::server

#endif
