// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OFFERREFRESHER_H
#define MIRELO_SERVER_OFFERREFRESHER_H

#include <chrono>
#include <memory>

namespace mirelo::server {

class ChangeListener;
class OfferCache;
class Store;
class StoreThread;

/*! Keeps an OfferCache current: refreshes it every poll interval, on a thread with a store
 *  connection of its own, and at once whenever the store tells of a change that any
 *  process committed (where the engine can tell; the polling stays for when it cannot).
 *  It is made and destroyed on one thread; the store's listener, on a thread of its own,
 *  only posts a refresh to the refresher's thread.
 */
class OfferRefresher
{
public:
    OfferRefresher(OfferCache &offers, std::unique_ptr<Store> store, std::chrono::milliseconds pollInterval);
    //! Stops listening, then finishes the refresh that runs and joins the thread.
    ~OfferRefresher();

    OfferRefresher(const OfferRefresher &) = delete;
    OfferRefresher &operator=(const OfferRefresher &) = delete;

    //! Whether a periodic refresh ran through within \a time (or the refresher started within it); from any thread.
    bool refreshedWithin(std::chrono::steady_clock::duration time) const;

private:
    void refreshSoon();

    OfferCache &offers;
    std::unique_ptr<StoreThread> thread;
    //! Posts to the thread, so it goes first.
    std::unique_ptr<ChangeListener> listener;
};

} // namespace mirelo::server

#endif
