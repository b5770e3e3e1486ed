// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Shows the settings page of Main.qml. The QML module is found through the import path
// (QML_IMPORT_PATH, or the installed QML directory).
//
// Options for unattended runs: --quit-after <ms> ends the program, --grab <file.png>
// saves the window's first frame as an image and ends it; --preview-mode <mode> and
// --feedback-server <url> are read by Main.qml.

#include <QtCore/QCommandLineParser>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mirelo QML settings"));
    app.setOrganizationName(QStringLiteral("Nordra"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("End after <ms> milliseconds."),
                                       QStringLiteral("ms"));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Save the window to <file> and end."),
                                  QStringLiteral("file"));
    const QCommandLineOption previewMode(QStringLiteral("preview-mode"),
                                         QStringLiteral("Show the telemetry mode <name> selected."),
                                         QStringLiteral("name"));
    const QCommandLineOption feedbackServer(QStringLiteral("feedback-server"),
                                            QStringLiteral("Submit to the feedback server at <url>."),
                                            QStringLiteral("url"));
    parser.addOptions({quitAfter, grab, previewMode, feedbackServer});
    parser.process(app);

    // The core library installs its own texts; these are the page's.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("qmlsettings"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QGuiApplication::installTranslator(&translator);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qmlsettings/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);

    if (parser.isSet(grab)) {
        auto window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        const QString file = parser.value(grab);
        // Grabbed a little after the first frame, once the wrapped texts have been laid out.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [window, file] {
                QTimer::singleShot(300, window, [window, file] {
                    const bool saved = window->grabWindow().save(file);
                    if (!saved)
                        std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
                    QCoreApplication::exit(saved ? 0 : 1);
                });
            },
            Qt::SingleShotConnection);
    }
    return app.exec();
}
