// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Renders what a user sees of the widgets into PNG files, for a person to look at:
//   renderwidgets <output directory> <file name suffix>
// The language is the system language, as in an application: run it with LC_ALL set and
// XDG_DATA_DIRS pointing at the built catalogs to render another language.

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/surveyinfo.h>
#include <MireloCore/usagetimesource.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/feedbackconfigwidget.h>
#include <MireloWidgets/notificationpopup.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cstdio>

using Vantora::Provider;

namespace {

// Builds the feedback widgets, dialogs and popup in a series of states and writes a PNG of each.
// main() redirects the user directories to a temporary one, writes a sample audit log, and fills
// one provider that all the scenes share. Each scene lives in its own block, puts its widget into
// a state and calls save(), which relies on these two globals being set beforehand. Scenes that
// depend on an animation or a modal dialog wait for it before the picture is taken.
QString outputDirectory;
QString suffix;

// Handles pending events first, so that layout and state changes made just before the call show in
// the picture. A failed write is reported on stderr and the run goes on; a successful one prints
// the path.
void save(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    const QString path = outputDirectory + QLatin1Char('/') + name + suffix + QLatin1String(".png");
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

//! Waits until \a popup has slid in.
void settle(QWidget *popup)
{
    if (auto animation = popup->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Waits only for a running animation: one that has already stopped would not emit
        // finished() again, and the loop would never quit.
        if (animation->state() == QAbstractAnimation::Running) {
            QEventLoop loop;
            QObject::connect(animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
}

void writeSampleAuditLog()
{
    // The location contains the application name, so this must run after setApplicationName().
    // With main()'s settings it is data/renderwidgets/vantora/audit/ below the temporary
    // directory.
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/vantora/audit/");
    QDir().mkpath(directory);
    // The name carries the time of the submission: 1 March 2024, 08:00:00.
    QFile file(directory + QLatin1String("20240301-080000.log"));
    if (file.open(QFile::WriteOnly))
        file.write(
            R"({"qtVersion": {"description": "The Qt version used by this application.", "data": {"value": "6.4.2"},
            "telemetryMode": "BasicSystemInformation"},
          "startCount": {"description": "How often the application has been started.", "data": {"value": 12},
            "telemetryMode": "BasicUsageStatistics"}})");
}

void addSources(Provider &provider)
{
    provider.addDataSource(new Vantora::ApplicationVersionSource);
    provider.addDataSource(new Vantora::CompilerInfoSource);
    provider.addDataSource(new Vantora::CpuInfoSource);
    provider.addDataSource(new Vantora::LocaleInfoSource);
    provider.addDataSource(new Vantora::PlatformInfoSource);
    provider.addDataSource(new Vantora::QPAInfoSource);
    provider.addDataSource(new Vantora::QtVersionSource);
    provider.addDataSource(new Vantora::ScreenInfoSource);
    provider.addDataSource(new Vantora::StartCountSource);
    provider.addDataSource(new Vantora::UsageTimeSource);
    // This source comes from the widgets library, unlike the others, which are from the core
    // library.
    provider.addDataSource(new Vantora::StyleInfoSource);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the real user's settings or data is read or written.
    QTemporaryDir home;
    // The variables must be set before QApplication and QStandardPaths are used, or paths to the
    // user's real files could already be in use.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QLatin1String("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QLatin1String("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("renderwidgets"));
    app.setApplicationDisplayName(QStringLiteral("Mirelo Editor"));
    app.setApplicationVersion(QStringLiteral("1.0"));
    // Checked after QApplication is constructed, because that removes the options it knows, such
    // as "-platform offscreen", from argc and argv. What remains is the program name and the two
    // arguments.
    if (argc < 3) {
        std::fprintf(stderr, "usage: renderwidgets <output directory> <suffix>\n");
        return 2;
    }
    outputDirectory = QString::fromLocal8Bit(argv[1]);
    suffix = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputDirectory);
    writeSampleAuditLog();

    // Declared outside the scenes, so that it outlives every widget that is given a pointer to it.
    Provider provider;
    addSources(provider);
    // The first picture shows a middle state: the lowest telemetry mode that sends something, and
    // surveys at most every 90 days.
    provider.setTelemetryMode(Provider::BasicSystemInformation);
    provider.setSurveyInterval(90);

    {
        Vantora::FeedbackConfigWidget widget;
        widget.setFeedbackProvider(&provider);
        // As a settings page lays it out: its width, and the height its wrapped texts need.
        widget.resize(widget.width(), std::max(widget.height(), widget.heightForWidth(widget.width())));
        widget.show();
        save(&widget, QStringLiteral("configwidget-basic"));
        // The child widgets are looked up by object name, so the names here must stay the same as
        // those in the widget's form.
        auto slider = widget.findChild<QSlider *>(QStringLiteral("telemetrySlider"));
        slider->setValue(slider->maximum());
        // Position 2 is the last survey choice, with no minimum interval; together with the slider
        // above, this is the fullest contribution.
        widget.findChild<QSlider *>(QStringLiteral("surveySlider"))->setValue(2);
        save(&widget, QStringLiteral("configwidget-detailed"));
        // Checking the button from code emits toggled() as a click would, which opens the raw data
        // view.
        widget.findChild<QPushButton *>(QStringLiteral("rawTelemetryButton"))->setChecked(true);
        save(&widget, QStringLiteral("configwidget-rawdata"));

        // The browser runs modally; it is grabbed from within its own event loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // The timer must stop before save(), which handles events itself: another timeout
                // there would save and close the same dialog a second time.
                poll.stop();
                save(modal, QStringLiteral("auditlogbrowser"));
                // Closing ends the dialog's event loop and lets the emit below return.
                modal->close();
            }
        });
        poll.start(10);
        // Stands in for a click on the link. The emit blocks while the browser is open, so the
        // timer has to be running already.
        Q_EMIT widget.findChild<QLabel *>(QStringLiteral("auditLogLabel"))->linkActivated(QStringLiteral("auditLog"));
    }

    {
        Vantora::FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(&provider);
        dialog.show();
        save(&dialog, QStringLiteral("configdialog"));
    }

    // Set before the next dialog is built, so that it opens with telemetry off and surveys off, -1
    // being the value for no surveys.
    provider.setTelemetryMode(Provider::NoTelemetry);
    provider.setSurveyInterval(-1);
    {
        Vantora::FeedbackConfigDialog dialog;
        dialog.setFeedbackProvider(&provider);
        dialog.show();
        save(&dialog, QStringLiteral("configdialog-declined"));
    }

    for (const bool survey : {false, true}) {
        QMainWindow window;
        auto document = new QPlainTextEdit;
        document->setPlainText(QStringLiteral("The quick brown fox jumps over the lazy dog."));
        window.setCentralWidget(document);
        window.menuBar()->addMenu(QStringLiteral("&File"));
        // The window is the parent: the popup is drawn inside it and destroyed with it, so the
        // second round's signal cannot reach the first round's popup.
        auto popup = new Vantora::NotificationPopup(&window);
        popup->setFeedbackProvider(&provider);
        window.resize(640, 420);
        window.show();
        // Lets the window be shown and laid out at its final size before the popup is triggered.
        QApplication::processEvents();
        if (survey) {
            Vantora::SurveyInfo info;
            info.setUuid(QUuid::createUuid());
            info.setUrl(QUrl(QStringLiteral("https://survey.example.org/editor")));
            // The provider's signal is emitted from here, so the popup appears at once instead of
            // when the provider would decide to show it.
            Q_EMIT provider.surveyAvailable(info);
        } else {
            Q_EMIT provider.showEncouragementMessage();
        }
        // A picture taken earlier would catch the popup partway through its slide.
        settle(popup);
        save(&window, survey ? QStringLiteral("popup-survey") : QStringLiteral("popup-encouragement"));
    }
    return 0;
}
