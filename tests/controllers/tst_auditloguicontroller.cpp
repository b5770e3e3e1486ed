// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "testenvironment.h"

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/provider.h>

#include "common/auditlog_p.h"
#include "provider/report_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>

using Vantora::AuditLogUiController;
using Vantora::Provider;

namespace {

// Checks how the audit log controller lists, renders and clears the files of the log directory.
// Most tests write files by hand with writeFile() under names that encode a time, then build the
// controller, so that its model finds them, and ask for an entry by that same time. One test lets
// the provider's report write the log instead, which ties the written format to the one read. The
// expected HTML comes from block(), the expected times from at(). The log directory is shared by
// all tests, so init() clears it before each.
QString logDirectory()
{
    return Vantora::AuditLog::directory() + QLatin1Char('/');
}

// Creates the directory where it is missing, which makes the order of calls in a test irrelevant.
// A file of the same name is overwritten.
void writeFile(const QString &name, const QByteArray &content)
{
    QDir().mkpath(logDirectory());
    QFile file(logDirectory() + name);
    QVERIFY2(file.open(QFile::WriteOnly), qPrintable(file.errorString()));
    file.write(content);
}

// A QDateTime made from a date and a time alone is in local time, which is also what model()
// expects of the rows.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Keeps the model's order, so one comparison with a list checks the number of rows, their times
// and their sorting.
QList<QDateTime> rows(const QAbstractItemModel *model)
{
    QList<QDateTime> times;
    for (int row = 0; row < model->rowCount(); ++row)
        times.push_back(model->index(row, 0).data(Qt::UserRole).toDateTime());
    return times;
}

// The HTML expected for one record of an entry. Nothing is escaped here: callers pass text already
// in its escaped form. The four texts are filled in by a single arg() call, so a percent sign and
// digit inside one of them is not taken for a placeholder.
QString block(const QString &description, const QString &category, const QString &key, const QString &data)
{
    return QStringLiteral(
               "<b>%1</b><br/>Category: <i>%2</i><br/>Key: <i>%3</i><br/>Submitted data: <tt>%4</tt><br/><br/>")
        .arg(description, category, key, data);
}

// What a reader of the rendered entry sees.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// Qt Test runs each private slot as a test of its own, with init() before and cleanup() after it;
// handWrittenEntry() runs once for each row that handWrittenEntry_data() adds.
class tst_AuditLogUiController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MireloTest::TestEnvironment::clearStorage(); }
    // Undoes the German default locale of model(), also when a check there fails and leaves the
    // test early.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // A second record within the same second is listed and read under its own time.
    void recordsOfOneSecond()
    {
        const QDateTime first = at(2024, 3, 5, 14, 7, 9);
        const QDateTime second = first.addMSecs(250);
        writeFile(
            QStringLiteral("20240305-140709.log"),
            "{\"a\": {\"data\": {\"n\": 1}, \"description\": \"First\", \"telemetryMode\": \"BasicUsageStatistics\"}}");
        // The last part of the name is the milliseconds: 14:07:09 and 250 ms is the time in
        // second. The name without that part stands for 0 ms.
        writeFile(QStringLiteral("20240305-140709-250.log"),
                  "{\"a\": {\"data\": {\"n\": 2}, \"description\": \"Second\", \"telemetryMode\": "
                  "\"BasicUsageStatistics\"}}");
        AuditLogUiController controller;
        QCOMPARE(rows(controller.logEntryModel()), (QList<QDateTime>{second, first}));
        // The lookup has to keep the milliseconds; cut to whole seconds, both times would lead to
        // the same file.
        QVERIFY(controller.logEntry(first).startsWith(QStringLiteral("<b>First</b>")));
        QVERIFY(controller.logEntry(second).startsWith(QStringLiteral("<b>Second</b>")));
    }

    // Seven entries are made and two become rows. The others drop out for a name that is no time,
    // an upper-case suffix, another suffix, a month 13, and for being a directory.
    void model()
    {
        writeFile(QStringLiteral("20240101-120000.log"), "{}");
        writeFile(QStringLiteral("20240301-080000.log"), "{}");
        writeFile(QStringLiteral("notes.log"), "{}");
        writeFile(QStringLiteral("20240401-080000.LOG"), "{}");
        writeFile(QStringLiteral("20240401-080000.txt"), "{}");
        writeFile(QStringLiteral("20241301-080000.log"), "{}");
        QDir().mkpath(logDirectory() + QLatin1String("20240501-080000.log"));
        // The display text follows the default locale, which an application may set apart
        // from the system's.
        const QLocale german(QLocale::German, QLocale::Germany);
        QLocale::setDefault(german);

        AuditLogUiController controller;
        const QAbstractItemModel *model = controller.logEntryModel();
        // Newest first, although the January file was written before the one of March.
        QCOMPARE(rows(model), (QList<QDateTime>{at(2024, 3, 1, 8, 0), at(2024, 1, 1, 12, 0)}));
        QVERIFY(controller.hasLogEntries());
        QCOMPARE(controller.property("hasLogEntries").toBool(), true);

        const QModelIndex first = model->index(0, 0);
        QCOMPARE(first.data(Qt::DisplayRole).toString(), german.toString(at(2024, 3, 1, 8, 0), QLocale::LongFormat));
        QCOMPARE(first.data(Qt::UserRole).toDateTime().timeSpec(), Qt::LocalTime);
        // A role that the model does not serve gives an invalid variant, not an empty text.
        QVERIFY(!first.data(Qt::ToolTipRole).isValid());
        // The list is flat: a row has no children.
        QCOMPARE(model->rowCount(first), 0);
        // The whole hash is compared, so the default role names of QAbstractItemModel must not
        // appear beside these two.
        QCOMPARE(model->roleNames(), (QHash<int, QByteArray>{{Qt::DisplayRole, QByteArrayLiteral("display")},
                                                             {Qt::UserRole, QByteArrayLiteral("data")}}));
        QCOMPARE(model->metaObject()->className(), "Vantora::AuditLogEntryModel");
        QCOMPARE(controller.property("logEntryModel").value<QAbstractItemModel *>(), model);
    }

    // No file is written here, so the controller has to cope without a log directory, both when it
    // loads and when it clears.
    void missingDirectory()
    {
        AuditLogUiController controller;
        QSignalSpy changed(&controller, &AuditLogUiController::logEntryCountChanged);
        QCOMPARE(controller.logEntryModel()->rowCount(), 0);
        QVERIFY(!controller.hasLogEntries());
        controller.clear();
        // The signal comes even though there was nothing to remove and the count stayed at 0.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!controller.hasLogEntries());
    }

    void clear()
    {
        writeFile(QStringLiteral("20240101-120000.log"), "{}");
        writeFile(QStringLiteral("20240301-080000.log"), "{}");
        writeFile(QStringLiteral("notes.log"), "{}");
        writeFile(QStringLiteral("notes.txt"), "kept");
        // A directory whose name ends like a log file's; it has to survive the clearing.
        QDir().mkpath(logDirectory() + QLatin1String("archive.log"));
        AuditLogUiController controller;
        QSignalSpy changed(&controller, &AuditLogUiController::logEntryCountChanged);
        QSignalSpy reset(controller.logEntryModel(), &QAbstractItemModel::modelReset);
        // Written after the model was read: shown only after the next load, removed all the same.
        writeFile(QStringLiteral("20240401-080000.log"), "{}");
        // The model does not follow the directory by itself: three files carry a valid time by
        // now, but the rows are still the two read at construction.
        QCOMPARE(controller.logEntryModel()->rowCount(), 2);

        controller.clear();
        // One signal and one reset for the whole clearing, not one for each file.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 1);
        QVERIFY(!controller.hasLogEntries());
        QCOMPARE(controller.logEntryModel()->rowCount(), 0);
        // Clearing goes by the directory's content and not by the rows: notes.log, which is never
        // listed, and the April file are gone too. Only the directory and the file with another
        // suffix remain.
        QCOMPARE(QDir(logDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("archive.log"), QStringLiteral("notes.txt")}));
    }

    // What the provider logged reads back, ordered by mode and then by key, with every
    // text exactly as it was sent.
    void entryWrittenByTheProvider()
    {
        Provider provider;
        // Under this mode the report takes in all five sources below, whose own modes differ.
        provider.setTelemetryMode(Provider::DetailedUsageStatistics);
        using MireloTest::FixedSource;
        // The sources are added in an order that follows neither mode nor key, so the order
        // expected further down can only come from sorting.
        provider.addDataSource(new FixedSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics,
                                               QVariantMap{{QStringLiteral("value"), 10}},
                                               QStringLiteral("Usage time")));
        provider.addDataSource(new FixedSource(QStringLiteral("screens"), Provider::DetailedSystemInformation,
                                               QVariantList{QVariantMap{{QStringLiteral("width"), 1920}}},
                                               QStringLiteral("Screens")));
        // Description and data carry the characters that mean something in HTML, and the quotes in
        // the data need escaping in JSON as well.
        provider.addDataSource(
            new FixedSource(QStringLiteral("features"), Provider::DetailedUsageStatistics,
                            QVariantMap{{QStringLiteral("item"), QStringLiteral("<Untitled>")},
                                        {QStringLiteral("test"), QStringLiteral("a < b & c > \"d\"")}},
                            QStringLiteral("Items <b>shown</b> & used")));
        provider.addDataSource(new FixedSource(QStringLiteral("applicationVersion"), Provider::BasicSystemInformation,
                                               QVariantMap{{QStringLiteral("value"), QStringLiteral("1.0")}},
                                               QStringLiteral("Version")));
        // Here the key itself holds markup. It sorts before applicationVersion, of the same mode,
        // because "<" comes before the letters.
        provider.addDataSource(new FixedSource(QStringLiteral("<i>build</i>"), Provider::BasicSystemInformation,
                                               QVariantMap{{QStringLiteral("value"), 7}}, QStringLiteral("Build")));
        const QDateTime time = at(2024, 3, 5, 14, 7, 9);
        // The time is passed in rather than taken from the clock, so the test knows under which
        // time to find the entry.
        Vantora::AuditLog::write(
            Vantora::Report::build(provider.dataSources(), provider.telemetryMode()).toAuditLogRecord(), time);

        AuditLogUiController controller;
        QCOMPARE(rows(controller.logEntryModel()), QList<QDateTime>{time});
        const QString entry = controller.logEntry(time);
        // Data is laid out as indented JSON first and escaped for HTML afterwards: the value's "d"
        // in quotes becomes \"d\" in JSON and then \&quot;d\&quot; in the entry. The blocks run
        // from basic system information over basic usage and detailed system information to
        // detailed usage.
        QCOMPARE(entry,
                 block(QStringLiteral("Build"), QStringLiteral("Basic System Information"),
                       QStringLiteral("&lt;i&gt;build&lt;/i&gt;"), QStringLiteral("{\n    &quot;value&quot;: 7\n}\n"))
                     + block(QStringLiteral("Version"), QStringLiteral("Basic System Information"),
                             QStringLiteral("applicationVersion"),
                             QStringLiteral("{\n    &quot;value&quot;: &quot;1.0&quot;\n}\n"))
                     + block(QStringLiteral("Usage time"), QStringLiteral("Basic Usage Statistics"),
                             QStringLiteral("usageTime"), QStringLiteral("{\n    &quot;value&quot;: 10\n}\n"))
                     + block(QStringLiteral("Screens"), QStringLiteral("Detailed System Information"),
                             QStringLiteral("screens"),
                             QStringLiteral("[\n    {\n        &quot;width&quot;: 1920\n    }\n]\n"))
                     + block(QStringLiteral("Items &lt;b&gt;shown&lt;/b&gt; &amp; used"),
                             QStringLiteral("Detailed Usage Statistics"), QStringLiteral("features"),
                             QStringLiteral(
                                 "{\n    &quot;item&quot;: &quot;&lt;Untitled&gt;&quot;,\n"
                                 "    &quot;test&quot;: &quot;a &lt; b &amp; c &gt; \\&quot;d\\&quot;&quot;\n}\n")));

        // Rendering is the counter-check to the exact HTML: text left unescaped would be taken for
        // tags, and <b> or <Untitled> would be missing from what is shown.
        const QString shown = plainText(entry);
        // Each piece of data lies within one line of the JSON, as rendering HTML may collapse line
        // breaks and indentation. The backslashes belong to the JSON and stay visible.
        for (const QString &sent :
             {QStringLiteral("Items <b>shown</b> & used"), QStringLiteral("<i>build</i>"),
              QStringLiteral("\"item\": \"<Untitled>\""), QStringLiteral("\"test\": \"a < b & c > \\\"d\\\"\"")})
            QVERIFY2(shown.contains(sent), qPrintable(shown));
    }

    void handWrittenEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("entry");
        // Content that is not a JSON object, or an object without members, gives an empty entry
        // and no error text.
        QTest::addRow("broken JSON") << QByteArray("{\"a\": {\"description\": \"A\"") << QString();
        QTest::addRow("not an object") << QByteArray("[{\"description\": \"A\"}]") << QString();
        QTest::addRow("empty object") << QByteArray("{}") << QString();
        QTest::addRow("empty file") << QByteArray() << QString();
        // A member always gets its block, even with nothing in it: the key is shown and the other
        // fields stay empty.
        QTest::addRow("member without fields")
            << QByteArray("{\"a\": {}}") << block(QString(), QString(), QStringLiteral("a"), QString());
        QTest::addRow("member that is no object")
            << QByteArray("{\"a\": 5}") << block(QString(), QString(), QStringLiteral("a"), QString());
        // Only an object or an array is shown as data; the number 5 leaves the field empty while
        // the rest of the record is kept.
        QTest::addRow("data neither object nor array")
            << QByteArray("{\"a\": {\"data\": 5, \"description\": \"A\", \"telemetryMode\": \"BasicUsageStatistics\"}}")
            << block(QStringLiteral("A"), QStringLiteral("Basic Usage Statistics"), QStringLiteral("a"), QString());
        // The members stand in the file as e, d, c, B, b, a and come out as a, b, d, B, c, e. A
        // missing and an unknown mode rank alike, so a and b follow their keys. NoTelemetry has an
        // empty category too, yet sorts after them. Within one mode the upper-case B precedes c.
        QTest::addRow("unknown and missing modes first, then no telemetry, then by mode and key")
            << QByteArray("{\"e\": {\"description\": \"E\", \"telemetryMode\": \"DetailedUsageStatistics\"},"
                          " \"d\": {\"description\": \"D\", \"telemetryMode\": \"NoTelemetry\"},"
                          " \"c\": {\"description\": \"C\", \"telemetryMode\": \"BasicSystemInformation\"},"
                          " \"B\": {\"description\": \"B\", \"telemetryMode\": \"BasicSystemInformation\"},"
                          " \"b\": {\"description\": \"b\", \"telemetryMode\": \"Sometimes\"},"
                          " \"a\": {\"description\": \"a\"}}")
            << block(QStringLiteral("a"), QString(), QStringLiteral("a"), QString())
                   + block(QStringLiteral("b"), QString(), QStringLiteral("b"), QString())
                   + block(QStringLiteral("D"), QString(), QStringLiteral("d"), QString())
                   + block(QStringLiteral("B"), QStringLiteral("Basic System Information"), QStringLiteral("B"),
                           QString())
                   + block(QStringLiteral("C"), QStringLiteral("Basic System Information"), QStringLiteral("c"),
                           QString())
                   + block(QStringLiteral("E"), QStringLiteral("Detailed Usage Statistics"), QStringLiteral("e"),
                           QString());
        // Read back exactly as the provider writes a mode, by its bare key.
        QTest::addRow("scoped mode name") << QByteArray(
            "{\"a\": {\"description\": \"A\", \"telemetryMode\": \"Vantora::Provider::BasicUsageStatistics\"}}")
                                          << block(QStringLiteral("A"), QString(), QStringLiteral("a"), QString());
        // A comparison that stops at the NUL would accept this as BasicUsageStatistics; the empty
        // category shows that the whole text counts.
        QTest::addRow("mode with more after a NUL")
            << QByteArray("{\"a\": {\"description\": \"A\", \"telemetryMode\": \"BasicUsageStatistics\\u0000x\"}}")
            << block(QStringLiteral("A"), QString(), QStringLiteral("a"), QString());
        // An empty array is still an array, so it is printed as its two brackets, unlike the data
        // in the row with the number 5.
        QTest::addRow("empty data") << QByteArray(
            "{\"a\": {\"data\": [], \"description\": \"A\", \"telemetryMode\": \"DetailedSystemInformation\"}}")
                                    << block(QStringLiteral("A"), QStringLiteral("Detailed System Information"),
                                             QStringLiteral("a"), QStringLiteral("[\n]\n"));
    }
    void handWrittenEntry()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, entry);
        // Must name the same moment as the file below, as the entry is looked up by time.
        const QDateTime time = at(2024, 1, 1, 12, 0);
        writeFile(QStringLiteral("20240101-120000.log"), content);
        AuditLogUiController controller;
        QCOMPARE(controller.logEntry(time), entry);
    }

    // The time asked for is one second after that of the only file, so a lookup that settled for
    // the nearest entry would be noticed.
    void missingFile()
    {
        writeFile(QStringLiteral("20240101-120000.log"), "{}");
        AuditLogUiController controller;
        const QString path = logDirectory() + QLatin1String("20240101-120001.log");
        // The failure is returned as the entry's text, with the full path made from the time asked
        // for.
        QCOMPARE(controller.logEntry(at(2024, 1, 1, 12, 0, 1)),
                 QStringLiteral("Unable to open file %1: No such file or directory.").arg(path));
    }
};

// The test needs a GUI application because plainText() lays out a QTextDocument. The moc file is
// included below since the class with Q_OBJECT is defined in this source and not in a header.
MIRELO_TEST_GUI_MAIN(tst_AuditLogUiController)
#include "tst_auditloguicontroller.moc"
