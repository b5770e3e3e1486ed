// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "testenvironment.h"

#include <MireloCore/selectionratiosource.h>

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSettings>
#include <QtGui/QStandardItemModel>

#include <memory>

using namespace Vantora;

namespace {

//! Value text to its share of the time.
using Shares = QMap<QString, double>;

// Names both the source under test and its settings group, so sourceGroup() opens the group
// "Source-folders".
const auto sourceId = QStringLiteral("folders");

//! A list of folders, each with an identifier in Qt::UserRole.
struct Folders
{
    // The rows follow the order of the Folder enum, and the model takes ownership of each item.
    // "Inbox" gets the identifier "inbox-id", which differs from its display text so that a test
    // can tell which role was read.
    Folders()
    {
        for (const QString &name : {QStringLiteral("Inbox"), QStringLiteral("Drafts"), QStringLiteral("Sent")}) {
            auto item = new QStandardItem(name);
            item->setData(name.toLower() + QStringLiteral("-id"), Qt::UserRole);
            model.appendRow(item);
        }
    }

    // With the default flags the new row replaces the selection. Passing Select instead adds the
    // row and keeps what was selected before.
    void select(int row, QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect)
    {
        selection->select(model.index(row, 0), flags);
    }

    // Declared before the selection, which is built from its address and is destroyed ahead of it.
    QStandardItemModel model;
    // Held by pointer so that a test can destroy the selection model while a source still uses it.
    std::unique_ptr<QItemSelectionModel> selection = std::make_unique<QItemSelectionModel>(&model);
};

// Row numbers in the model, so the order must match the names in the Folders constructor.
enum Folder {
    Inbox,
    Drafts,
    Sent
};

// Flattens the source's nested map, in which each value text leads to a map whose "property" entry
// is the share. The tests compare the result with exact doubles.
Shares shares(AbstractDataSource &source)
{
    Shares result;
    const QVariantMap map = source.data().toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value().toMap().value(QStringLiteral("property")).toDouble());
    return result;
}

// Each call opens a new settings object with the group already entered. A temporary from it lives
// until the end of the full statement, long enough for a single load, store or reset call.
std::unique_ptr<QSettings> sourceGroup()
{
    auto settings = std::make_unique<QSettings>(QStringLiteral("example.org"), QStringLiteral("ratio"));
    settings->beginGroup(QStringLiteral("Source-") + sourceId);
    return settings;
}

} // namespace

// Each test drives a fake clock and a real selection model, then compares the shares of time. The
// clock is declared first in every test, so it outlives the folders and the sources.
class tst_SelectionRatioSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MireloTest::TestEnvironment::clearStorage();
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    }

    void sharesBySelection()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        folders.select(Inbox);
        SelectionRatioSource source(folders.selection.get(), sourceId);
        source.setDescription(QStringLiteral("Which folders are looked at."));
        QCOMPARE(source.description(), QStringLiteral("Which folders are looked at."));
        QCOMPARE(source.name(), QString());

        // The selection at construction is the first value.
        clock.advance(10000);
        folders.select(Drafts);
        clock.advance(30000);
        // 10000 of 40000 gives 0.25 and 30000 gives 0.75. Drafts is still selected here, so data()
        // has to count the interval that is still running.
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Inbox"), 0.25}, {QStringLiteral("Drafts"), 0.75}}));
    }

    void noSelectionCountsNothing()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        SelectionRatioSource source(folders.selection.get(), sourceId);
        clock.advance(20000);
        // Without any counted time the result is an empty map, not an invalid variant.
        QCOMPARE(source.data(), QVariant(QVariantMap()));

        folders.select(Inbox);
        clock.advance(10000);
        folders.selection->clearSelection();
        clock.advance(50000);
        folders.select(Drafts);
        clock.advance(30000);
        // The stretches of 20000 and 50000 without a selection stay out of the total, leaving
        // 10000 and 30000 of 40000.
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Inbox"), 0.25}, {QStringLiteral("Drafts"), 0.75}}));
    }

    void firstSelectedIndexOnly()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        SelectionRatioSource source(folders.selection.get(), sourceId);
        folders.select(Sent);
        folders.select(Inbox, QItemSelectionModel::Select);
        QCOMPARE(folders.selection->selectedIndexes().size(), 2);
        // Sent comes first because it was selected first, although its row is the higher one. The
        // expected share depends on this order.
        QCOMPARE(folders.selection->selectedIndexes().first().row(), int(Sent));
        clock.advance(5000);
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Sent"), 1.0}}));
    }

    void roleAppliesFromTheNextSample()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        folders.select(Inbox);
        SelectionRatioSource source(folders.selection.get(), sourceId);
        clock.advance(10000);
        source.setRole(Qt::UserRole);
        clock.advance(10000);
        folders.select(Drafts);
        clock.advance(20000);
        // Inbox keeps its display text for all 20000, including the 10000 after setRole(), since
        // the new role is read only when the selection changes. Drafts then adds 20000 under its
        // identifier.
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Inbox"), 0.5}, {QStringLiteral("drafts-id"), 0.5}}));
    }

    void modelAndSourceMayGoFirst()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        {
            SelectionRatioSource gone(folders.selection.get(), sourceId);
        }
        // The source's connection ended with it.
        folders.select(Sent);

        SelectionRatioSource source(folders.selection.get(), sourceId);
        clock.advance(4000);
        // The source outlives its selection model from here on, so the later reads must work
        // without it.
        folders.selection.reset();
        clock.advance(6000);
        // The counts stay, and no selection means no further time.
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Sent"), 1.0}}));
        clock.advance(6000);
        QCOMPARE(shares(source), (Shares{{QStringLiteral("Sent"), 1.0}}));
    }

    void loadStoreReset()
    {
        MireloTest::FakeClock clock;
        Folders folders;
        // QSettings treats a slash in a key as a group separator, so this name shows whether value
        // texts survive being stored.
        folders.model.item(Drafts)->setText(QStringLiteral("Work/Drafts"));
        sourceGroup()->setValue(QStringLiteral("Inbox"), 20);
        {
            SelectionRatioSource source(folders.selection.get(), sourceId);
            source.load(sourceGroup().get());
            folders.select(Drafts);
            clock.advance(30000);
            source.store(sourceGroup().get());
            // Storing keeps the loaded count of a value that was not selected during this run.
            QCOMPARE(sourceGroup()->value(QStringLiteral("Inbox")).toInt(), 20);
        }

        SelectionRatioSource restarted(folders.selection.get(), sourceId);
        restarted.load(sourceGroup().get());
        // The stored 20 stands beside 30 for the clock's 30000, so the shares are 20/50 and 30/50.
        // The clock has not moved since the restart, so the running selection adds nothing yet.
        QCOMPARE(shares(restarted), (Shares{{QStringLiteral("Inbox"), 0.4}, {QStringLiteral("Work/Drafts"), 0.6}}));

        clock.advance(2000);
        restarted.reset(sourceGroup().get());
        auto settings = sourceGroup();
        QCOMPARE(settings->childKeys(), QStringList());
        // Groups are checked as well as keys, because a name with a slash could otherwise leave a
        // nested group behind.
        QCOMPARE(settings->childGroups(), QStringList());
        // The loaded Inbox count is gone from memory too, while the folder that is still selected
        // goes on being counted.
        QCOMPARE(shares(restarted), (Shares{{QStringLiteral("Work/Drafts"), 1.0}}));
    }
};

MIRELO_TEST_MAIN(tst_SelectionRatioSource)
#include "tst_selectionratiosource.moc"
