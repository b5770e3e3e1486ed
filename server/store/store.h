// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_STORE_H
#define MIRELO_SERVER_STORE_H

#include "database.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

//! A report as received: its product, its arrival (milliseconds since the epoch, UTC) and its JSON text.
struct Report
{
    std::string product;
    std::int64_t receivedAt = 0;
    std::string json;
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
    explicit Store(std::unique_ptr<Database> db);

    //! Opens "sqlite:///path/file.db" or "postgresql://..." ("postgres://" too). Throws StoreError.
    static std::unique_ptr<Store> open(const std::string &url);
    //! The SQLite file under the user's data location.
    static std::string defaultUrl();

    Database::Engine engine() const { return db->engine(); }
    //! See Database::setDeadline().
    void setDeadline(std::chrono::steady_clock::time_point deadline) { db->setDeadline(deadline); }

    //! False when the product exists already.
    bool addProduct(const std::string &id);
    //! Deletes the product with its surveys and reports; false when there is no such product.
    bool removeProduct(const std::string &id);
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

    /*! Stores all \a reports in one transaction. With \a createProducts the products they
     *  name are added when missing.
     */
    void insertReports(const std::vector<Report> &reports, bool createProducts);
    //! Calls \a report with the arrival time and JSON text of each of the product's reports, oldest first.
    void forEachReport(const std::string &product, const std::function<void(std::int64_t, std::string_view)> &report);
    std::int64_t reportCount(const std::string &product);
    /*! Deletes the reports that arrived before \a time; answers how many. On PostgreSQL the
     *  months wholly before it go as partitions, detached without holding up the writers.
     */
    std::int64_t purgeReportsBefore(std::int64_t time);
    //! Makes sure reports arriving at \a time have their place (a month's partition on PostgreSQL).
    void prepareForReportsAt(std::int64_t time);

private:
    struct Month
    {
        std::int64_t low;
        std::int64_t high;
    };
    void bumpOffersVersion();
    //! The month's partition of each report, made where missing: in the caller's transaction.
    void makePartitionsFor(const std::vector<Report> &reports, std::vector<Month> &made);
    std::int64_t dropPartitionsBefore(std::int64_t time);
    std::vector<Survey> readSurveys(std::string_view sql, const Database::Values &values);

    std::unique_ptr<Database> db;
    //! Months whose partition is known to exist, on PostgreSQL.
    std::vector<Month> months;
};

} // namespace mirelo::server

#endif
