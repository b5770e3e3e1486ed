// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "testenvironment.h"
#include "widgettest.h"

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigwidget.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextBrowser>

#include <algorithm>

using namespace MireloTest;
using Vantora::FeedbackConfigWidget;
using Vantora::Provider;

using Modes = QList<Provider::TelemetryMode>;

namespace {

// A provider with one source per given mode, "source0", "source1" ...
std::unique_ptr<Provider> providerWith(const Modes &modes)
{
    // Source i gets modes[i] and valueMap(i), so a test can tell from an id, a description or a
    // value which sources the widget included. The widget does not own the provider: the tests
    // declare it before the widget, so that it is destroyed after it.
    auto provider = std::make_unique<Provider>();
    for (int i = 0; i < modes.size(); ++i) {
        const QString id = QStringLiteral("source%1").arg(i);
        provider->addDataSource(
            new FixedSource(id, modes.at(i), valueMap(i), QStringLiteral("Description of %1.").arg(id)));
    }
    return provider;
}

// Listed from the least to the most shared. Position 0 of the telemetry slider shares nothing, so
// with these modes position n stands for entry n - 1 and includes source0 up to source(n - 1):
// position 2 is BasicUsageStatistics with source0 and source1.
const Modes allModes = {Provider::BasicSystemInformation, Provider::BasicUsageStatistics,
                        Provider::DetailedSystemInformation, Provider::DetailedUsageStatistics};

// Looks the child up by object name at any depth. The result is null when no child has both that
// name and type T, so renaming an element of the widget's form breaks the tests that ask for it.
template<typename T>
T *part(const QWidget *widget, const char *name)
{
    return widget->findChild<T *>(QLatin1String(name));
}

// Shifts the pure colour according to the lightness of the current application palette, so a test
// must set the palette before calling this. On a dark base, red (255, 0, 0) becomes (170, 0, 0),
// as darker(150) divides the value by 1.5. On a light base lighter(150) finds the value already at
// its maximum and takes the excess off the saturation, giving a paler red.
QColor expectedSliderColor(int red, int green)
{
    const QColor color(red, green, 0);
    return QApplication::palette().color(QPalette::Base).lightness() > 128 ? color.lighter(150) : color.darker(150);
}

//! The texts of the labels the user sees in \a widget, top to bottom, links as their text.
QStringList shownTexts(const QWidget *widget)
{
    QList<const QLabel *> labels;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        // isVisibleTo() leaves out labels on the hidden page of a stack, which findChildren()
        // returns as well.
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            labels.push_back(label);
    }
    // The labels may sit in different parents, so their positions are compared in the coordinates
    // of the common ancestor. Positions exist only once the layout has run, which is why callers
    // first wait for the window to be exposed.
    std::sort(labels.begin(), labels.end(), [widget](const QLabel *a, const QLabel *b) {
        return a->mapTo(widget, QPoint()).y() < b->mapTo(widget, QPoint()).y();
    });
    QStringList texts;
    for (const QLabel *label : labels)
        texts.push_back(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    return texts;
}

// Hue and saturation are zero, so the base is a grey of exactly the given lightness; the other
// colours stay those of the style. The palette is set for the whole application and lasts until
// cleanup() restores it.
void setBaseLightness(int lightness)
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Base, QColor::fromHsl(0, 0, lightness));
    QApplication::setPalette(palette);
}

} // namespace

// Tests FeedbackConfigWidget from the outside: it sets up a Provider, moves the child sliders and
// buttons found by object name, and compares what the widget shows and reports. The palette, the
// application's display name and the stored settings are shared by the whole process, so each test
// sets the ones it depends on.
class tst_FeedbackConfigWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TestEnvironment::clearStorage(); }
    // Qt Test calls this after each data row even when the row failed, so a changed palette never
    // leaks into the next one.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    // Before a provider is set, nothing can be chosen; the user reads what the widget is
    // for, the statistics part without anything shared, and the way to the audit log.
    void withoutAProvider()
    {
        FeedbackConfigWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(!widget.isEnabled());
        QVERIFY(!widget.feedbackProvider());
        QCOMPARE(widget.telemetryMode(), Provider::NoTelemetry);
        // A survey interval of -1 stands for no surveys, while 0 means whenever one is available.
        QCOMPARE(widget.surveyInterval(), -1);
        const QStringList shown = shownTexts(&widget);
        QCOMPARE(shown.size(), 5);
        QVERIFY(shown.at(0).startsWith(QLatin1String("You can help the development of this software")));
        QCOMPARE(shown.mid(1),
                 (QStringList{QStringLiteral("Contribute Statistics"), QStringLiteral("Don't share anything"),
                              QStringLiteral("View previously submitted data..."),
                              QStringLiteral("Participate in Surveys")}));
        // The button belongs to the telemetry details, which are not shown while nothing is
        // shared.
        auto raw = part<QPushButton>(&widget, "rawTelemetryButton");
        QVERIFY(!raw->isVisibleTo(&widget));
        QCOMPARE(raw->toolTip(), QStringLiteral("Show the raw data that is going to be shared."));
    }

    void setProvider_data()
    {
        QTest::addColumn<Modes>("sources");
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("telemetryEnabled");
        QTest::addColumn<int>("telemetryIndex");
        QTest::addColumn<int>("surveyIndex");
        QTest::addColumn<QString>("surveyText");
        QTest::addColumn<Provider::TelemetryMode>("chosen");

        const QString noSurveys = QStringLiteral("Don't participate in usability surveys about Editor");
        const QString quarterly = QStringLiteral("Participate in surveys about Editor not more than four times a year");
        const QString always = QStringLiteral(
            "Participate in surveys about Editor whenever one is available (they can be deferred or skipped)");
        // Without sources there is only the mode that shares nothing, so there is nothing to slide
        // between: the slider is disabled and its maximum of 3 is left as it was.
        QTest::addRow("no sources: one mode, slider keeps its maximum")
            << Modes{} << Provider::NoTelemetry << -1 << 3 << false << 0 << 0 << noSurveys << Provider::NoTelemetry;
        // Four source modes plus "nothing" make five positions, so the maximum is 4. An interval
        // of 90 days is survey position 1.
        QTest::addRow("all modes, detailed usage, quarterly")
            << allModes << Provider::DetailedUsageStatistics << 90 << 4 << true << 4 << 1 << quarterly
            << Provider::DetailedUsageStatistics;
        // The positions are 0 for nothing, 1 for basic system information and 2 for detailed
        // usage. BasicUsageStatistics is not among them, so the next higher offered mode is
        // selected, and the widget then reports that mode rather than the one stored.
        QTest::addRow("two modes, unoffered mode maps up")
            << Modes{Provider::BasicSystemInformation, Provider::DetailedUsageStatistics}
            << Provider::BasicUsageStatistics << 0 << 2 << true << 2 << 2 << always
            << Provider::DetailedUsageStatistics;
        // An interval of 30 is shorter than the quarterly 90 and lands on position 2; the widget
        // reports 0 for it afterwards.
        QTest::addRow("one source mode: two positions")
            << Modes{Provider::BasicUsageStatistics} << Provider::BasicUsageStatistics << 30 << 1 << true << 1 << 2
            << always << Provider::BasicUsageStatistics;
    }

    void setProvider()
    {
        QFETCH(Modes, sources);
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(int, interval);
        QFETCH(int, maximum);
        QFETCH(bool, telemetryEnabled);
        QFETCH(int, telemetryIndex);
        QFETCH(int, surveyIndex);
        QFETCH(QString, surveyText);
        QFETCH(Provider::TelemetryMode, chosen);

        // The display name goes into the survey text, so it is set before the widget builds its
        // labels.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Editor"));
        auto provider = providerWith(sources);
        provider->setTelemetryMode(mode);
        provider->setSurveyInterval(interval);
        FeedbackConfigWidget widget;
        // The spy must exist before the provider is set, because setting it is what moves the
        // sliders.
        QSignalSpy changes(&widget, &FeedbackConfigWidget::configurationChanged);
        widget.setFeedbackProvider(provider.get());

        QVERIFY(widget.isEnabled());
        QCOMPARE(widget.feedbackProvider(), provider.get());
        auto telemetrySlider = part<QSlider>(&widget, "telemetrySlider");
        QCOMPARE(telemetrySlider->maximum(), maximum);
        QCOMPARE(telemetrySlider->isEnabled(), telemetryEnabled);
        QCOMPARE(part<QStackedWidget>(&widget, "telemetryStack")->isEnabled(), telemetryEnabled);
        QCOMPARE(telemetrySlider->value(), telemetryIndex);
        QCOMPARE(part<QSlider>(&widget, "surveySlider")->value(), surveyIndex);
        QCOMPARE(part<QLabel>(&widget, "surveyLabel")->text(), surveyText);
        // Both sliders start at 0 and signal only when their value changes, so each one that ends
        // elsewhere adds one signal: positions 4 and 1 give two, positions 0 and 0 none.
        QCOMPARE(changes.count(), int(telemetryIndex != 0) + int(surveyIndex != 0));
        // Maps the survey position back to its interval: 0 to -1, 1 to 90 and 2 to 0.
        QCOMPARE(widget.surveyInterval(), QList<int>({-1, 90, 0}).at(surveyIndex));
        QCOMPARE(widget.telemetryMode(), chosen);
    }

    // Sliders that do not move leave the details unrendered: the user sees that nothing is
    // shared and how surveys stand.
    void providerAtTheLowestSettings()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Editor"));
        auto provider = providerWith(allModes);
        FeedbackConfigWidget widget;
        QSignalSpy changes(&widget, &FeedbackConfigWidget::configurationChanged);
        // A provider with cleared storage shares nothing and asks for no surveys, so both sliders
        // already stand at the right position and emit nothing.
        widget.setFeedbackProvider(provider.get());
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(part<QTextBrowser>(&widget, "telemetryDetails")->toPlainText().isEmpty());
        const QStringList shown = shownTexts(&widget);
        QVERIFY(shown.contains(QStringLiteral("Don't share anything")));
        QCOMPARE(shown.last(), QStringLiteral("Don't participate in usability surveys about Editor"));
        QCOMPARE(changes.count(), 0);
    }

    void nullProviderDisables()
    {
        auto provider = providerWith(allModes);
        provider->setTelemetryMode(Provider::BasicUsageStatistics);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        widget.setFeedbackProvider(nullptr);
        QVERIFY(!widget.isEnabled());
        // Taking the provider away only disables the widget. The slider keeps position 2, which
        // stood for BasicUsageStatistics.
        QCOMPARE(part<QSlider>(&widget, "telemetrySlider")->value(), 2);
    }

    void movingTheTelemetrySlider_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("listed");
        // The label of the other page keeps what it showed.
        QTest::addRow("nothing shared")
            << 0 << Provider::NoTelemetry << "noTelemetryPage"
            << "Share basic system information and basic statistics on how often you use Editor" << QStringList{};
        // Position 1 includes source0 alone; the test also checks that the other three
        // descriptions are absent.
        QTest::addRow("basic system")
            << 1 << Provider::BasicSystemInformation << "telemetryPage"
            << "Share basic system information such as the version of Editor and the operating system"
            << QStringList{QStringLiteral("Description of source0.")};
        QTest::addRow("everything")
            << 4 << Provider::DetailedUsageStatistics << "telemetryPage"
            << "Share detailed system information and statistics on how often individual features of Editor are used."
            << QStringList{QStringLiteral("Description of source0."), QStringLiteral("Description of source1."),
                           QStringLiteral("Description of source2."), QStringLiteral("Description of source3.")};
    }

    void movingTheTelemetrySlider()
    {
        QFETCH(int, index);
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(QString, page);
        QFETCH(QString, label);
        QFETCH(QStringList, listed);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Editor"));
        auto provider = providerWith(allModes);
        // Starts at position 2, which no row uses, so that setValue() is a real change in every
        // row and the signal is emitted.
        provider->setTelemetryMode(Provider::BasicUsageStatistics);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());

        // The view is up to date when configurationChanged() arrives.
        QString labelAtSignal;
        QWidget *pageAtSignal = nullptr;
        // Records the label and page inside the signal handler. Reading them after setValue()
        // would also pass if the widget signalled first and updated its view later.
        connect(&widget, &FeedbackConfigWidget::configurationChanged, this, [&] {
            labelAtSignal = part<QLabel>(&widget, "telemetryLabel")->text();
            pageAtSignal = part<QStackedWidget>(&widget, "telemetryStack")->currentWidget();
        });
        part<QSlider>(&widget, "telemetrySlider")->setValue(index);

        QCOMPARE(widget.telemetryMode(), mode);
        QCOMPARE(pageAtSignal->objectName(), page);
        QCOMPARE(labelAtSignal, label);
        // At position 0 the details are not on the visible page, so their content is not compared.
        if (index > 0) {
            const QString details = part<QTextBrowser>(&widget, "telemetryDetails")->toPlainText();
            for (int i = 0; i < 4; ++i) {
                const QString description = QStringLiteral("Description of source%1.").arg(i);
                QCOMPARE(details.contains(description), listed.contains(description));
            }
        }
        // Moving the slider changes only the choice shown in the widget. The provider keeps its
        // mode until someone applies the choice, as FeedbackConfigDialog::accept() does.
        QCOMPARE(provider->telemetryMode(), Provider::BasicUsageStatistics);
    }

    void rawDataToggle()
    {
        auto provider = providerWith(allModes);
        provider->setTelemetryMode(Provider::BasicUsageStatistics);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        auto details = part<QTextBrowser>(&widget, "telemetryDetails");
        auto raw = part<QPushButton>(&widget, "rawTelemetryButton");
        QVERIFY(details->toPlainText().contains(QLatin1String("Description of source1.")));

        raw->setChecked(true);
        // Text that is not JSON parses to an empty object, so the key comparison below also fails
        // if the descriptions are still shown.
        const QJsonObject report = QJsonDocument::fromJson(details->toPlainText().toUtf8()).object();
        // BasicUsageStatistics includes the lower BasicSystemInformation, hence two sources and
        // not one.
        QCOMPARE(report.keys(), (QStringList{QStringLiteral("source0"), QStringLiteral("source1")}));
        QCOMPARE(report.value(QLatin1String("source1")).toObject().value(QLatin1String("value")).toInt(), 1);

        // The raw view must stay on and be rendered again for the new position, now with all four
        // sources.
        part<QSlider>(&widget, "telemetrySlider")->setValue(4);
        QCOMPARE(QJsonDocument::fromJson(details->toPlainText().toUtf8()).object().size(), 4);

        raw->setChecked(false);
        QVERIFY(details->toPlainText().contains(QLatin1String("Description of source3.")));
        // The descriptions contain no brace, so one found here would be left over from the JSON.
        QVERIFY(!details->toPlainText().contains(QLatin1Char('{')));
    }

    void sliderColour_data()
    {
        QTest::addColumn<int>("baseLightness");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        // One lightness on either side of the threshold of 128 that expectedSliderColor() uses, so
        // both the lighter and the darker variant are covered.
        for (int lightness : {255, 40}) {
            const char *scheme = lightness > 128 ? "light" : "dark";
            QTest::addRow("%s, telemetry at 0 of 4: red", scheme) << lightness << "telemetrySlider" << 0 << 255 << 0;
            // The colour runs from red over yellow to green. In the lower half green rises while
            // red stays at 255: position 1 of 4 gives 255 * 2 * 1 / 4 = 127 after truncation. In
            // the upper half red falls in the same way, so position 3 of 4 mirrors it.
            QTest::addRow("%s, telemetry at 1 of 4", scheme) << lightness << "telemetrySlider" << 1 << 255 << 127;
            QTest::addRow("%s, telemetry at 3 of 4", scheme) << lightness << "telemetrySlider" << 3 << 127 << 255;
            QTest::addRow("%s, telemetry at 4 of 4: green", scheme) << lightness << "telemetrySlider" << 4 << 0 << 255;
            QTest::addRow("%s, surveys at 1 of 2: yellow", scheme) << lightness << "surveySlider" << 1 << 255 << 255;
            QTest::addRow("%s, surveys at 2 of 2: green", scheme) << lightness << "surveySlider" << 2 << 0 << 255;
        }
    }

    void sliderColour()
    {
        QFETCH(int, baseLightness);
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(int, red);
        QFETCH(int, green);
        // The palette comes before the widget, and expectedSliderColor() reads the same palette
        // later.
        setBaseLightness(baseLightness);
        auto provider = providerWith(allModes);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        auto target = widget.findChild<QSlider *>(slider);
        // Away and back, so that the colour is computed for the value even where it starts.
        target->setValue(value == 1 ? 2 : 1);
        target->setValue(value);
        const QColor expected = expectedSliderColor(red, green);
        // All three groups are compared, so the colour must not change when the window loses focus
        // or the slider is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(target->palette().color(group, QPalette::Highlight), expected);
    }

    void rawDataButtonSitsInTheCorner_data()
    {
        QTest::addColumn<bool>("rawData");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::addRow("short description list") << false << QSize(400, 420) << false;
        QTest::addRow("raw data with a scroll bar") << true << QSize(400, 420) << true;
        QTest::addRow("raw data, widened") << true << QSize(640, 560) << false;
    }

    void rawDataButtonSitsInTheCorner()
    {
        QFETCH(bool, rawData);
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        auto provider = providerWith(allModes);
        // With something shared, the page that holds the details and the button is the current
        // one.
        provider->setTelemetryMode(Provider::DetailedUsageStatistics);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        widget.resize(size);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto details = part<QTextBrowser>(&widget, "telemetryDetails");
        auto raw = part<QPushButton>(&widget, "rawTelemetryButton");
        raw->setChecked(rawData);
        QScrollBar *scrollBar = details->verticalScrollBar();
        const QStyle *style = widget.style();
        // The scroll bar may appear and the button move only after further events, so the
        // comparison is retried, and the expected point is computed anew each time. The button
        // keeps the style's layout margins from the right and bottom edges and moves left by the
        // width of the scroll bar while that is visible.
        QTRY_COMPARE(raw->pos(),
                     QPoint(details->width() - raw->width() - style->pixelMetric(QStyle::PM_LayoutRightMargin)
                                - (scrollBar->isVisible() ? scrollBar->width() : 0),
                            details->height() - raw->height() - style->pixelMetric(QStyle::PM_LayoutBottomMargin)));
        QVERIFY(raw->isVisible());
        QVERIFY(details->rect().contains(raw->geometry()));
        QCOMPARE(scrollBar->isVisible(), scrolls);
    }

    void auditLogWithoutEntries()
    {
        auto provider = providerWith(allModes);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        widget.show();
        QString text;
        QString title;
        QString className;
        int buttons = 0;
        QWidget *parent = nullptr;
        // Must exist before the link is activated: the message box runs its own event loop inside
        // the emit below, and only the handler's timer can close it from there.
        ModalHandler handler([&](QWidget *modal) {
            className = QString::fromLatin1(modal->metaObject()->className());
            parent = modal->parentWidget();
            if (auto box = qobject_cast<QMessageBox *>(modal)) {
                text = box->text();
                title = box->windowTitle();
                buttons = int(box->standardButtons());
                box->accept();
            } else {
                // Closes any other dialog too, so that a wrong one fails the comparisons below
                // instead of blocking the test.
                modal->close();
            }
        });
        // The link's target is irrelevant; activating the label is enough.
        Q_EMIT part<QLabel>(&widget, "auditLogLabel")->linkActivated(QStringLiteral("anything"));
        QVERIFY(handler.handled());
        QCOMPARE(className, QStringLiteral("QMessageBox"));
        QCOMPARE(text, QStringLiteral("No data has been sent at this point."));
        QCOMPARE(title, QString());
        QCOMPARE(buttons, int(QMessageBox::Ok));
        QCOMPARE(parent, &widget);
    }

    // With submissions in the log, the link opens the log's browser on the widget, modally.
    void auditLogWithEntries()
    {
        // Creates 20260305-140709.log, so the log is no longer empty when the link is activated.
        writeAuditLog(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)),
                      "{\"source0\": {\"description\": \"Description of source0.\", \"data\": {\"value\": 0}, "
                      "\"telemetryMode\": \"BasicSystemInformation\"}}");
        auto provider = providerWith(allModes);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        widget.show();
        QString className;
        QWidget *parent = nullptr;
        ModalHandler handler([&](QWidget *modal) {
            className = QString::fromLatin1(modal->metaObject()->className());
            parent = modal->parentWidget();
            modal->close();
        });
        Q_EMIT part<QLabel>(&widget, "auditLogLabel")->linkActivated(QStringLiteral("auditLog"));
        QVERIFY(handler.handled());
        // Compared by its meta-object name, which includes the namespace.
        QCOMPARE(className, QStringLiteral("Vantora::AuditLogBrowserDialog"));
        QCOMPARE(parent, &widget);
    }

    void providerDestroyedWhileShown()
    {
        auto provider = providerWith(allModes);
        provider->setTelemetryMode(Provider::BasicUsageStatistics);
        FeedbackConfigWidget widget;
        widget.setFeedbackProvider(provider.get());
        widget.show();
        // Reverses the usual order of destruction: the provider goes while the widget is still
        // visible and has a mode selected.
        provider.reset();
        QVERIFY(!widget.feedbackProvider());
        QVERIFY(!widget.isEnabled());
        // Nothing left to read: moving a slider or asking for raw data must not reach it.
        part<QPushButton>(&widget, "rawTelemetryButton")->setChecked(true);
        part<QSlider>(&widget, "telemetrySlider")->setValue(3);
        part<QSlider>(&widget, "surveySlider")->setValue(2);
        // setValue() works on a disabled slider as well, so 3 shows that the move really took
        // place and its handlers ran without a provider.
        QCOMPARE(part<QSlider>(&widget, "telemetrySlider")->value(), 3);
    }
};

// Widgets need a QApplication, so the application class is given explicitly.
MIRELO_TEST_MAIN_WITH(QApplication, tst_FeedbackConfigWidget)
#include "tst_feedbackconfigwidget.moc"
