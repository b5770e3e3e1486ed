// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The audit-log browser is internal: it is reached as a user reaches it, through the
// settings widget's "View previously submitted data..." link.

#include "fixedsource.h"
#include "testenvironment.h"
#include "widgettest.h"

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigwidget.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

using namespace MireloTest;
using Vantora::FeedbackConfigWidget;
using Vantora::Provider;

namespace {

// Drives the audit-log browser from outside, with a handler that acts on the modal dialog while it
// is open. init() writes three log files, for these three times, and shows a fresh settings
// widget; openLog() then emits the link's signal, which blocks until the browser closes. The
// handler must therefore exist before openLog() is called. It copies what it needs into local
// variables, often through look(), and closes the dialog; the checks follow once openLog() has
// returned.
const QDateTime january(QDate(2024, 1, 1), QTime(12, 0));
const QDateTime february(QDate(2024, 2, 1), QTime(9, 30));
const QDateTime march(QDate(2024, 3, 1), QTime(8, 0));

// What a user sees of the browser while it runs.
struct BrowserView
{
    QString objectName;
    QString title;
    QString shownText;
    QString shownHtml;
    QStringList entries;
    QString labelText;
    // The defaults of the three flags are the opposite of what form() expects, so a view that was
    // never filled in fails there instead of passing.
    bool labelBuddyIsBox = false;
    QString discardText;
    bool enabled = false;
    bool opensLinks = true;
};

BrowserView look(QWidget *modal)
{
    BrowserView view;
    view.objectName = modal->objectName();
    view.title = modal->windowTitle();
    view.enabled = modal->isEnabled();
    auto box = modal->findChild<QComboBox *>(QStringLiteral("logEntryBox"));
    auto text = modal->findChild<QTextBrowser *>(QStringLiteral("logEntryView"));
    auto label = modal->findChild<QLabel *>(QStringLiteral("label"));
    auto buttons = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // With a child missing, the view comes back with empty texts, and the caller's comparison
    // fails where a null pointer would have crashed.
    if (!box || !text || !label || !buttons)
        return view;
    for (int i = 0; i < box->count(); ++i)
        view.entries.push_back(box->itemText(i));
    view.shownText = text->toPlainText();
    view.shownHtml = text->toHtml();
    // Either setting would let a click on a link in the log leave the shown entry, so both must be
    // off for this to be false.
    view.opensLinks = text->openLinks() || text->openExternalLinks();
    view.labelText = label->text();
    view.labelBuddyIsBox = label->buddy() == box;
    view.discardText = buttons->button(QDialogButtonBox::Discard)->text();
    return view;
}

// Joins the parts without escaping, so an argument must hold no double quote or backslash; the
// markup samples use single quotes for that reason. The value is always written as a JSON string:
// "42", not 42.
QByteArray entry(const char *key, const char *description, const char *value, const char *mode)
{
    return QByteArray("{\"") + key + "\": {\"description\": \"" + description + "\", \"data\": {\"value\": \"" + value
           + "\"}, \"telemetryMode\": \"" + mode + "\"}}";
}

} // namespace

class tst_AuditLogBrowserDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearStorage();
        writeAuditLog(january,
                      entry("applicationVersion", "The version of the application.", "1.0", "BasicSystemInformation"));
        // Puts markup into the key, the description and the value, so that each place a text is
        // shown gets tested. By date this is the middle entry, row 1 of the box.
        writeAuditLog(february,
                      entry("<b>key</b>", "<a href='file:///etc/passwd'>open</a><img src='file:///tmp/x.png'>",
                            "<script>alert(1)</script>", "BasicUsageStatistics"));
        writeAuditLog(march, entry("usageTime", "How long the application was used.", "42", "BasicUsageStatistics"));
        // The logs are written before this, so the widget finds them when it is set up.
        widget.reset(new FeedbackConfigWidget);
        widget->setFeedbackProvider(&provider);
        widget->show();
    }

    void cleanup() { widget.reset(); }

    void form()
    {
        BrowserView view;
        QSize size;
        ModalHandler handler([&](QWidget *modal) {
            view = look(modal);
            size = modal->size();
            modal->close();
        });
        openLog();
        // Fails if no dialog appeared; the checks below would otherwise look at a default view.
        QVERIFY(handler.handled());
        QCOMPARE(view.objectName, QStringLiteral("Vantora__AuditLogBrowserDialog"));
        QCOMPARE(view.title, QStringLiteral("Submitted Data"));
        QCOMPARE(size, QSize(560, 720));
        // The "&" makes T the shortcut key, which moves the focus to the label's buddy, checked
        // next.
        QCOMPARE(view.labelText, QStringLiteral("Da&ta Submission:"));
        QVERIFY(view.labelBuddyIsBox);
        QCOMPARE(view.discardText, QStringLiteral("Delete Log"));
        QVERIFY(view.enabled);
        QVERIFY(!view.opensLinks);
        // Newest first, although init() writes them oldest first. Formatting with the same QLocale
        // call keeps the test independent of the machine's locale.
        QCOMPARE(view.entries, (QStringList{QLocale().toString(march, QLocale::LongFormat),
                                            QLocale().toString(february, QLocale::LongFormat),
                                            QLocale().toString(january, QLocale::LongFormat)}));
    }

    // The handler selects nothing, so the text has to be there as soon as the browser opens.
    void showsTheNewestEntryAtOnce()
    {
        BrowserView view;
        ModalHandler handler([&](QWidget *modal) {
            view = look(modal);
            modal->close();
        });
        openLog();
        QVERIFY(handler.handled());
        QVERIFY2(view.shownText.contains(QLatin1String("How long the application was used.")),
                 qPrintable(view.shownText));
        QVERIFY(view.shownText.contains(QLatin1String("Key: usageTime")));
        // The file holds BasicUsageStatistics; the reader gets the mode's readable name.
        QVERIFY(view.shownText.contains(QLatin1String("Category: Basic Usage Statistics")));
    }

    void showsTheSelectedEntry_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        // Rows count from the newest: 0 is March, 1 is February and 2 is January.
        QTest::addRow("newest") << 0 << QStringLiteral("Key: usageTime");
        QTest::addRow("middle") << 1 << QStringLiteral("Key: <b>key</b>");
        QTest::addRow("oldest") << 2 << QStringLiteral("Key: applicationVersion");
    }

    void showsTheSelectedEntry()
    {
        QFETCH(int, row);
        QFETCH(QString, expected);
        BrowserView view;
        ModalHandler handler([&](QWidget *modal) {
            auto box = modal->findChild<QComboBox *>(QStringLiteral("logEntryBox"));
            box->setCurrentIndex(row);
            // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so
            // the test has to emit it as well.
            Q_EMIT box->activated(row);
            view = look(modal);
            modal->close();
        });
        openLog();
        QVERIFY(handler.handled());
        QVERIFY2(view.shownText.contains(expected), qPrintable(view.shownText));
    }

    // The file's texts come from data sources and may hold anything: they read as text.
    void showsMarkupAsText()
    {
        BrowserView view;
        ModalHandler handler([&](QWidget *modal) {
            auto box = modal->findChild<QComboBox *>(QStringLiteral("logEntryBox"));
            box->setCurrentIndex(1);
            Q_EMIT box->activated(1);
            view = look(modal);
            modal->close();
        });
        openLog();
        QVERIFY(handler.handled());
        QVERIFY2(view.shownText.contains(
                     QLatin1String("<a href='file:///etc/passwd'>open</a><img src='file:///tmp/x.png'>")),
                 qPrintable(view.shownText));
        QVERIFY(view.shownText.contains(QLatin1String("<script>alert(1)</script>")));
        // Escaped text appears in the HTML as "&lt;a href", so a literal "<a href" would mean a
        // real link had been created. The plain text checked above must still show the tags in
        // full.
        QVERIFY(!view.shownHtml.contains(QLatin1String("<a href")));
        QVERIFY(!view.shownHtml.contains(QLatin1String("<img")));
    }

    void closingKeepsTheLog_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addRow("close button") << false;
        QTest::addRow("escape key") << true;
    }

    void closingKeepsTheLog()
    {
        QFETCH(bool, escape);
        int result = -1;
        ModalHandler handler([&](QWidget *modal) {
            auto dialog = qobject_cast<QDialog *>(modal);
            // finished() carries the result code and is emitted before openLog() returns, so the
            // local variable is still alive and is set in time for the checks.
            QObject::connect(dialog, &QDialog::finished, dialog, [&](int r) { result = r; });
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        });
        openLog();
        QVERIFY(handler.handled());
        QCOMPARE(result, int(QDialog::Rejected));
        // Three is the number of files init() wrote: neither way of closing may remove one.
        QCOMPARE(auditLogFileCount(), 3);
    }

    void deleteLogClosesThenClears()
    {
        int filesWhenClosed = -1;
        ModalHandler handler([&](QWidget *modal) {
            auto dialog = qobject_cast<QDialog *>(modal);
            // Counts the files at the moment the dialog finishes, which shows the order: the log
            // is still complete then and is cleared afterwards.
            QObject::connect(dialog, &QDialog::finished, dialog, [&] { filesWhenClosed = auditLogFileCount(); });
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Discard)->click();
        });
        openLog();
        QVERIFY(handler.handled());
        QCOMPARE(filesWhenClosed, 3);
        QCOMPARE(auditLogFileCount(), 0);

        // The widget's controller saw the log emptied: the browser is not offered again.
        QString message;
        ModalHandler refusal([&](QWidget *modal) {
            if (auto box = qobject_cast<QMessageBox *>(modal)) {
                message = box->text();
                box->accept();
            } else {
                // If the browser opened after all, it is closed here, so that the test fails on
                // the empty message instead of hanging in the modal loop.
                modal->close();
            }
        });
        openLog();
        QVERIFY(refusal.handled());
        QCOMPARE(message, QStringLiteral("No data has been sent at this point."));
    }

private:
    // A QVERIFY that fails in here leaves just this function, not the test; the caller's check
    // that its handler ran then stops the test.
    void openLog()
    {
        auto label = widget->findChild<QLabel *>(QStringLiteral("auditLogLabel"));
        QVERIFY(label);
        Q_EMIT label->linkActivated(QStringLiteral("auditLog"));
    }

    Provider provider;
    // Declared after the provider and so destroyed before it, which keeps the widget's pointer to
    // the provider valid for its whole life.
    std::unique_ptr<FeedbackConfigWidget> widget;
};

// Widgets cannot be created under a plain QCoreApplication, hence the application class given
// here.
MIRELO_TEST_MAIN_WITH(QApplication, tst_AuditLogBrowserDialog)
#include "tst_auditlogbrowserdialog.moc"
