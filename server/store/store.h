// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// store/ holds the server's data (products, their surveys and their reports) in an SQL
// database behind one interface, database.h, that each engine implements in a folder of its
// own (sqlite/, postgres/).

#ifndef MIRELO_SERVER_STORE_H
#define MIRELO_SERVER_STORE_H

#include "database.h"
#include "reportsummary.h"
#include "rollups.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

//! A report as received: its product, its arrival (milliseconds since the epoch, UTC) and its JSON text.
struct Report
{
    Report() = default;
    Report(std::string product, std::int64_t receivedAt, std::string json,
           std::optional<ReportSummary> summary = std::nullopt)
        : product(std::move(product))
        , receivedAt(receivedAt)
        , json(std::move(json))
        , summary(std::move(summary))
    {}

    std::string product;
    std::int64_t receivedAt = 0;
    std::string json;
    //! What it adds to the dashboard's counts, made on arrival by a thread with time to
    //! spare; the commit makes it where it is absent.
    std::optional<ReportSummary> summary;
};

//! A product's daily counts summed up, as the dashboard shows them (see rollups.h for the bounds).
struct ProductCounts
{
    std::vector<std::pair<std::int64_t, std::int64_t>> reportsPerDay; //!< UTC day since the epoch, reports
    std::vector<std::pair<std::string, std::int64_t>> sources; //!< source, reports carrying it; most first
    std::int64_t reportsWithOtherSources = 0; //!< reports carrying sources that are not listed
    std::vector<std::pair<std::string, std::int64_t>> values; //!< the chosen source's values, most first
    std::int64_t otherValues = 0; //!< reports whose value of the chosen source is not listed
};

//! What Store::removeProduct() deleted with a product.
struct RemovedProduct
{
    std::int64_t reports = 0;
    std::int64_t surveys = 0;
};

struct Survey
{
    std::string uuid; //!< lower case, without braces
    std::string product;
    std::string url;
    std::string target;
    bool active = true;
};

/*! The server's data: products, their surveys and their reports, on any engine behind
 *  Database. The schema is migrated when the store opens. One store serves one thread.
 *  Every operation throws StoreError when the database fails.
 */
class Store
{
public:
    /*! ReadWrite creates the database where it is missing and brings its schema up to date;
     *  ReadOnly changes nothing, so it works on a read-only copy, and the database must exist.
     */
    using Access = Database::Access;

    explicit Store(std::unique_ptr<Database> db, Access access = Access::ReadWrite);

    //! Opens the database at \a url, see openDatabase(). Throws StoreError.
    static std::unique_ptr<Store> open(const std::string &url, Access access = Access::ReadWrite);
    //! The SQLite file under the user's data location.
    static std::string defaultUrl();

    //! The channel on which the engine tells of every change of products or surveys.
    static constexpr std::string_view offersChannel = "mirelo_offers";

    std::string_view engineName() const { return db->engineName(); }
    //! See Database::setDeadline().
    void setDeadline(std::chrono::steady_clock::time_point deadline) { db->setDeadline(deadline); }

    //! False when the product exists already.
    bool addProduct(const std::string &id);
    //! Deletes the product with its surveys and reports; none when there is no such product.
    std::optional<RemovedProduct> removeProduct(const std::string &id);
    bool hasProduct(const std::string &id);
    std::vector<std::string> products();

    //! False when the survey's product is unknown or its uuid is taken.
    bool addSurvey(const Survey &survey);
    //! False when there is no survey with this uuid.
    bool deactivateSurvey(const std::string &uuid);
    //! The product's surveys, active and inactive, oldest first.
    std::vector<Survey> surveys(const std::string &product);
    //! The active surveys of every product.
    std::vector<Survey> activeSurveys();
    //! Changes whenever products or surveys change, in this process or any other.
    std::int64_t offersVersion();
    /*! Calls \a changed whenever any process commits a change of products or surveys, where
     *  the engine can tell (see Database::listen()); null where only offersVersion() shows it.
     *  It may be called from any thread.
     */
    std::unique_ptr<ChangeListener> listenForOfferChanges(std::function<void()> changed);

    /*! Stores all \a reports in one transaction. With \a createProducts the products they
     *  name are added when missing.
     */
    void insertReports(const std::vector<Report> &reports, bool createProducts);
    /*! Sends the transaction of insertReports() and returns before its commit where the
     *  engine can (see Database::sendWrite()). Each is awaited with awaitReports(), in the
     *  order sent; at most transactionsInFlight() at a time.
     */
    void sendReports(const std::vector<Report> &reports, bool createProducts);
    //! Waits for the oldest transaction sent; throws StoreError when it stored nothing.
    void awaitReports();
    std::size_t transactionsInFlight() const { return db->writesInFlight(); }
    //! Calls \a report with the arrival time and JSON text of each of the product's reports, oldest first.
    void forEachReport(const std::string &product, const std::function<void(std::int64_t, std::string_view)> &report);
    std::int64_t reportCount(const std::string &product);
    /*! The product's daily counts summed up, with the values of \a source (none when it is
     *  empty). Reads the rollups only, so it costs the same however many reports there are.
     */
    ProductCounts productCounts(const std::string &product, const std::string &source);
    /*! Deletes the reports that arrived before \a time; answers how many. What the engine can
     *  drop at once goes first (see Database::dropReportsBefore()), the rest in slices.
     */
    std::int64_t purgeReportsBefore(std::int64_t time);
    //! Makes sure reports arriving at \a time have their place, ahead (see Database::prepareForReportsAt()).
    void prepareForReportsAt(std::int64_t time);

private:
    void bumpOffersVersion();
    //! The statements of insertReports()'s transaction.
    void writeReports(const std::vector<Report> &reports, bool createProducts);
    std::vector<Survey> readSurveys(std::string_view sql, const Database::Values &values);

    std::unique_ptr<Database> db;
    RollupUpkeep rollups;
};

} // namespace mirelo::server

#endif
