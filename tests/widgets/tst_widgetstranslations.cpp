// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The widgets' texts come from the libraries' catalogs, which the core library's loader
// installs for the system language when the application object is created.

#include "testenvironment.h"

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/feedbackconfigwidget.h>
#include <MireloWidgets/notificationpopup.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using Vantora::FeedbackConfigDialog;
using Vantora::FeedbackConfigWidget;
using Vantora::NotificationPopup;
using Vantora::Provider;

namespace {

// Checks that the dialog, the popup and the style source show their translated texts. main()
// places the catalog and selects the locale before the application object exists; texts() then
// builds the widgets anew for each row, collects their texts by name and compares the one the row
// asks for. language() decides both which catalog is copied and which expected texts apply, so one
// run covers one language.
QString language()
{
    return qEnvironmentVariable("MIRELO_TEST_LANGUAGE", QStringLiteral("de"));
}

//! Puts the built catalog of language() where the loader looks and selects that language.
void placeCatalog()
{
    // The whole variable serves as one directory here, so it must hold a single path and not a
    // list.
    const QString target = qEnvironmentVariable("XDG_DATA_DIRS") + QLatin1String("/locale/") + language()
                           + QLatin1String("/LC_MESSAGES/mireloprovider6_qt.qm");
    // QFile::copy() neither creates directories nor overwrites, so the path is made first, and a
    // target left over from an earlier run ends the test.
    QDir().mkpath(QFileInfo(target).path());
    const QString source =
        QStringLiteral(MIRELO_CATALOG_DIR "/") + language() + QLatin1String("/LC_MESSAGES/mireloprovider6_qt.qm");
    if (!QFile::copy(source, target))
        qFatal("cannot place the catalog %s", qPrintable(source));
    // The language code doubles as the territory: de gives de_DE.UTF-8 and fr gives fr_FR.UTF-8.
    // This does not hold for languages whose territory code differs.
    qputenv("LC_ALL", (language() + QLatin1String("_") + language().toUpper() + QLatin1String(".UTF-8")).toLatin1());
}

} // namespace

class tst_WidgetsTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        // Any language other than de is compared with the French texts.
        const bool german = language() == QLatin1String("de");
        const auto row = [&](const char *where, const char *de, const char *fr) {
            QTest::addRow("%s", where) << QString::fromLatin1(where) << QString::fromUtf8(german ? de : fr);
        };
        row("dialog title", "Rückmeldungseinstellungen", "Paramètres de retour d'information");
        row("contribute button", "Mitmachen!", "Contribuer\u00a0!");
        row("decline button", "Nein, ich möchte nicht mitmachen.", "Non, je ne veux pas contribuer.");
        row("statistics heading", "Statistiken beitragen", "Partager des statistiques");
        row("surveys heading", "An Umfragen teilnehmen", "Participer aux sondages");
        row("raw data tool tip", "Die Rohdaten zeigen, die geteilt werden.",
            "Afficher les données brutes qui seront partagées.");
        row("no telemetry text", "Nichts teilen", "Ne rien partager");
        row("popup title", "Helfen Sie uns, Editor zu verbessern!", "Aidez-nous à améliorer Editor\u00a0!");
        row("popup action", "Mitmachen …", "Contribuer…");
        row("style source", "Anwendungsstil", "Style de l'application");
    }

    void texts()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        // The popup title rows expect this name inside their sentence.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Editor"));
        // The dialog needs no provider here: the texts read from it are set during construction.
        FeedbackConfigDialog dialog;
        auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QWidget window;
        // The window owns the popup. Locals are destroyed in reverse order, so the provider goes
        // before both.
        auto popup = new NotificationPopup(&window);
        Provider provider;
        popup->setFeedbackProvider(&provider);
        window.show();
        Q_EMIT provider.showEncouragementMessage();
        const auto label = [&](const char *name) { return dialog.findChild<QLabel *>(QLatin1String(name))->text(); };

        // findChild() searches recursively, so it reaches the labels inside the configuration
        // widget and the raw data button, which that widget moves into its details browser.
        const QMap<QString, QString> shown = {
            {QStringLiteral("dialog title"), dialog.windowTitle()},
            {QStringLiteral("contribute button"), buttons->button(QDialogButtonBox::Ok)->text()},
            {QStringLiteral("decline button"), buttons->button(QDialogButtonBox::Close)->text()},
            {QStringLiteral("statistics heading"), label("label")},
            {QStringLiteral("surveys heading"), label("label_2")},
            {QStringLiteral("raw data tool tip"),
             dialog.findChild<QPushButton *>(QStringLiteral("rawTelemetryButton"))->toolTip()},
            {QStringLiteral("no telemetry text"), label("noTelemetryLabel")},
            {QStringLiteral("popup title"), popup->findChild<QLabel *>(QStringLiteral("title"))->text()},
            {QStringLiteral("popup action"), popup->findChild<QPushButton *>(QStringLiteral("actionButton"))->text()},
            {QStringLiteral("style source"), Vantora::StyleInfoSource().name()},
        };
        // A row name missing from the map yields an empty string, which equals none of the
        // expected texts, so a mistyped name fails.
        QCOMPARE(shown.value(where), text);
    }
};

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    // Must precede the application object, whose creation loads the catalog; a file or locale put
    // in place later would come too late for the texts.
    placeCatalog();
    QApplication app(argc, argv);
    tst_WidgetsTranslations tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_widgetstranslations.moc"
