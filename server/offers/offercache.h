// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// offers/ holds the survey offers that the answers to reports carry: their cache in memory,
// and the refresher that keeps it current.

#ifndef MIRELO_SERVER_OFFERCACHE_H
#define MIRELO_SERVER_OFFERCACHE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirelo::server {

class Store;
class StoreThread;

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

    enum class Lookup {
        Known,
        Unknown,
        Busy, //!< too many look-ups wait already, or the store failed
    };
    //! Look-ups that may wait at once; each holds a request until it is answered.
    static constexpr size_t maxWaitingLookups = 64;

    std::shared_ptr<const Snapshot> current() const;
    //! Reloads from \a store when its offers version differs from the one held. Throws StoreError.
    void refresh(Store &store);

    /*! Answers, on \a thread, whether \a product is known once the cache is up to date: a
     *  product the cache does not know may have been added a moment ago. Look-ups waiting
     *  together share one refresh, which starts after each of them was asked.
     */
    void lookUp(const std::string &product, StoreThread &thread, std::function<void(Lookup)> answer);

private:
    struct Waiting
    {
        std::string product;
        std::function<void(Lookup)> answer;
    };
    void answerWaiting(Store &store);

    mutable std::mutex mutex;
    std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>();
    // Held through a whole refresh, so that a slower one never replaces a newer snapshot.
    std::mutex refreshing;
    std::mutex waitingMutex;
    std::vector<Waiting> waiting;
    bool lookUpPosted = false;
};

} // namespace mirelo::server

#endif
