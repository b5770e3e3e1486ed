// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "offers/offercache.h"
#include "serverfixtures.h"
#include "store/storethread.h"
#include "testenvironment.h"

#include <QtTest/QTest>

#include <condition_variable>
#include <mutex>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Holds a store thread in a job of its own until released, so that look-ups queue up behind it.
class Gate
{
public:
    void close(StoreThread &thread)
    {
        thread.post([this](Store &) {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

struct Answers
{
    std::mutex mutex;
    std::vector<std::pair<std::string, OfferCache::Lookup>> received;

    std::function<void(OfferCache::Lookup)> to(const std::string &product)
    {
        return [this, product](OfferCache::Lookup found) {
            const std::lock_guard lock(mutex);
            received.emplace_back(product, found);
        };
    }
    size_t count()
    {
        const std::lock_guard lock(mutex);
        return received.size();
    }
};

} // namespace

// The offer cache's look-up of products it does not know yet.
class tst_OfferCache : public QObject
{
    Q_OBJECT

private:
    std::string url;
    std::unique_ptr<OfferCache> offers;

private Q_SLOTS:
    void init()
    {
        url = freshSqliteUrl();
        offers = std::make_unique<OfferCache>();
        offers->refresh(*Store::open(url));
    }

    // A product added after the cache was filled is found by the look-up that follows.
    void findsWhatWasAddedBefore()
    {
        Store::open(url)->addProduct("org.example.new");
        QVERIFY(!offers->current()->hasProduct("org.example.new"));
        StoreThread thread(Store::open(url), std::chrono::hours(1), [](Store &) {});
        Answers answers;
        offers->lookUp("org.example.new", thread, answers.to("org.example.new"));
        offers->lookUp("org.example.none", thread, answers.to("org.example.none"));
        QTRY_COMPARE(answers.count(), size_t(2));
        const std::lock_guard lock(answers.mutex);
        QCOMPARE(answers.received.at(0), std::make_pair(std::string("org.example.new"), OfferCache::Lookup::Known));
        QCOMPARE(answers.received.at(1), std::make_pair(std::string("org.example.none"), OfferCache::Lookup::Unknown));
        QVERIFY(offers->current()->hasProduct("org.example.new"));
    }

    // While the store thread is busy, look-ups wait up to the bound; the next is answered Busy at once.
    void waitingLookUpsAreBounded()
    {
        StoreThread thread(Store::open(url), std::chrono::hours(1), [](Store &) {});
        Gate gate;
        gate.close(thread);
        Answers answers;
        for (size_t i = 0; i < OfferCache::maxWaitingLookups; ++i)
            offers->lookUp("org.example.new", thread, answers.to("waiting"));
        QCOMPARE(answers.count(), size_t(0));
        offers->lookUp("org.example.new", thread, answers.to("beyond"));
        QCOMPARE(answers.count(), size_t(1));
        QCOMPARE(answers.received.front().second, OfferCache::Lookup::Busy);

        Store::open(url)->addProduct("org.example.new");
        gate.release();
        QTRY_COMPARE(answers.count(), OfferCache::maxWaitingLookups + 1);
        const std::lock_guard lock(answers.mutex);
        for (size_t i = 1; i < answers.received.size(); ++i)
            QCOMPARE(answers.received[i].second, OfferCache::Lookup::Known);
    }
};

MIRELO_TEST_MAIN(tst_OfferCache)
#include "tst_offercache.moc"
