// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "offerrefresher.h"

#include "offercache.h"
#include "store/store.h"
#include "store/storethread.h"

using namespace mirelo::server;

OfferRefresher::OfferRefresher(OfferCache &cache, std::unique_ptr<Store> store, std::chrono::milliseconds pollInterval)
    : offers(cache)
{
    Store &watched = *store;
    thread =
        std::make_unique<StoreThread>(std::move(store), pollInterval, [this](Store &store) { offers.refresh(store); });
    // Once the thread is there, as the listener calls back at once.
    listener = watched.listenForOfferChanges([this] { refreshSoon(); });
}

OfferRefresher::~OfferRefresher() = default;

void OfferRefresher::refreshSoon()
{
    thread->post([this](Store &store) {
        try {
            offers.refresh(store);
        } catch (const StoreError &) {
            // The periodic refresh reports the outage and retries.
        }
    });
}

bool OfferRefresher::refreshedWithin(std::chrono::steady_clock::duration time) const
{
    return thread->periodicSucceededWithin(time);
}
