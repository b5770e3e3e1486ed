// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include <QtCore/QProcess>

// Runs the QML application as a child process once per locale and compares everything it prints
// with the expected lines. A fresh process is needed because the environment that selects the
// language has to be in place before the application starts. Each data row supplies a locale and
// the lines for it; the test turns the locale into environment variables, waits for the child to
// exit, checks how it ended and only then looks at its output.
class tst_QmlTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An application that only loads the QML module gets the library's catalog, found beside
    // the library, before the document's first frame: the engine loads the library on a
    // thread of its own while the application's thread waits.
    void firstFrame_data()
    {
        QTest::addColumn<QString>("locale");
        // Each entry is one output line: the item's objectName, a space, then its text. The order
        // is that of the Text items in the application's document, and "Editor" is the
        // applicationName set there.
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("German") << QStringLiteral("de_DE.UTF-8")
                                << QStringList{"telemetryName Grundlegende Systeminformationen",
                                               "telemetryDescription Grundlegende Systeminformationen wie die Version "
                                               "von Editor und des Betriebssystems teilen",
                                               "surveyModeDescription Höchstens viermal im Jahr an Umfragen zu Editor "
                                               "teilnehmen"};
        QTest::addRow("French") << QStringLiteral("fr_FR.UTF-8")
                                << QStringList{"telemetryName Informations système de base",
                                               "telemetryDescription Partager des informations système de base comme "
                                               "la version de Editor et du système d'exploitation",
                                               "surveyModeDescription Participer aux enquêtes sur Editor au plus "
                                               "quatre fois par an"};
        QTest::addRow("English, the source language")
            << QStringLiteral("en_US.UTF-8")
            << QStringList{"telemetryName Basic system information",
                           "telemetryDescription Share basic system information such as the version of Editor and the "
                           "operating system",
                           "surveyModeDescription Participate in surveys about Editor not more than four times a year"};
    }
    void firstFrame()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, texts);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LANGUAGE has to go because Qt prefers it to LC_ALL when it picks the user interface
        // languages, so a value inherited from the developer's session could override the row's
        // locale.
        for (const QString &name : {QStringLiteral("LANG"), QStringLiteral("LANGUAGE"), QStringLiteral("LC_MESSAGES")})
            environment.remove(name);
        environment.insert(QStringLiteral("LC_ALL"), locale);
        // The software backend lets Qt Quick render without a GPU or OpenGL driver on the test
        // machine.
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(QStringLiteral(MIRELO_QML_APPLICATION), {QStringLiteral(MIRELO_QML_IMPORT_DIR)});
        // Also false if the program could not be started; the limit is 60 seconds.
        QVERIFY(application.waitForFinished(60000));
        // The application returns 1 when its document yields no window and writes the component's
        // errors to stderr, which become the failure message here.
        QVERIFY2(application.exitStatus() == QProcess::NormalExit && application.exitCode() == 0,
                 application.readAllStandardError().constData());
        // The last line ends in a newline too, so without SkipEmptyParts the list would have a
        // fourth, empty entry and never equal the three expected.
        const QStringList shown =
            QString::fromUtf8(application.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(shown, texts);
    }
};

MIRELO_TEST_MAIN(tst_QmlTranslations)
#include "tst_qmltranslations.moc"
