// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "offercache.h"

#include "store/store.h"
#include "store/storethread.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace mirelo::server;

namespace {

// Builds each product's answer body ahead of time and publishes the whole set as an immutable
// snapshot behind a shared pointer. Readers copy that pointer under a short lock and keep their
// snapshot while a refresh puts the next in place. Look-ups queue up and are answered together by
// one job on the store's thread, which refreshes first.
QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

std::string answerBody(const QJsonArray &offers)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("surveys"), offers}}).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

const std::string &OfferCache::Snapshot::answerFor(const std::string &product) const
{
    // Built once, on first use. The reference returned points here or into the snapshot, which the
    // caller must keep alive meanwhile.
    static const std::string withoutOffers = answerBody({});
    const auto found = answers.find(product);
    return found == answers.end() ? withoutOffers : found->second;
}

std::shared_ptr<const OfferCache::Snapshot> OfferCache::current() const
{
    const std::lock_guard lock(mutex);
    return snapshot;
}

void OfferCache::refresh(Store &store)
{
    const std::lock_guard serialized(refreshing);
    // Read before the products and surveys: a change committed in between leaves the older version
    // on the snapshot, so the next refresh loads again.
    const std::int64_t version = store.offersVersion();
    if (version == current()->version)
        return;

    std::unordered_map<std::string, QJsonArray> offers;
    // Gives each product an empty list, so that one without active surveys still counts as known.
    for (const std::string &product : store.products())
        offers[product];
    for (const Survey &survey : store.activeSurveys()) {
        offers[survey.product].append(QJsonObject{{QStringLiteral("uuid"), text(survey.uuid)},
                                                  {QStringLiteral("url"), text(survey.url)},
                                                  {QStringLiteral("target"), text(survey.target)}});
    }
    auto next = std::make_shared<Snapshot>();
    next->version = version;
    for (const auto &[product, list] : offers)
        next->answers.emplace(product, answerBody(list));

    // Taken only for the swap, so that current() never waits for the queries above.
    const std::lock_guard lock(mutex);
    snapshot = std::move(next);
}

void OfferCache::lookUp(const std::string &product, StoreThread &thread, std::function<void(Lookup)> answer)
{
    {
        const std::lock_guard lock(waitingMutex);
        if (waiting.size() < maxWaitingLookups) {
            waiting.push_back({product, std::move(answer)});
            // The job posted has not taken the queue yet, so it answers this look-up too.
            if (lookUpPosted)
                return;
            lookUpPosted = true;
            thread.post([this](Store &store) { answerWaiting(store); });
            return;
        }
    }
    // Reached only when the queue is full; runs on the asking thread, outside the lock.
    answer(Lookup::Busy);
}

void OfferCache::answerWaiting(Store &store)
{
    std::vector<Waiting> batch;
    {
        // Look-ups asked from now on need a refresh that starts after them: the next job.
        const std::lock_guard lock(waitingMutex);
        batch.swap(waiting);
        lookUpPosted = false;
    }
    bool refreshed = true;
    try {
        refresh(store);
    } catch (const StoreError &) {
        // The periodic refresh reports the outage.
        refreshed = false;
    }
    const auto known = current();
    for (Waiting &lookUp : batch)
        lookUp.answer(!refreshed ? Lookup::Busy : known->hasProduct(lookUp.product) ? Lookup::Known : Lookup::Unknown);
}
