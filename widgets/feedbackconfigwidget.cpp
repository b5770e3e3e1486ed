// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloWidgets/feedbackconfigwidget.h>

#include "auditlogbrowserdialog_p.h"
#include "feedbackconfigwidget_p.h"

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/feedbackconfiguicontroller.h>

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cstring>

using namespace Vantora;

namespace {
// HSL lightness above which the base colour counts as light.
constexpr int lightBaseLightness = 128;
constexpr int shadeFactor = 150;
} // namespace

FeedbackConfigWidgetPrivate::FeedbackConfigWidgetPrivate(FeedbackConfigWidget *q)
    : q(q)
{}

void FeedbackConfigWidgetPrivate::telemetrySliderChanged()
{
    const int index = ui.telemetrySlider->value();
    if (index == 0) {
        ui.telemetryStack->setCurrentWidget(ui.noTelemetryPage);
    } else {
        ui.telemetryStack->setCurrentWidget(ui.telemetryPage);
        ui.telemetryLabel->setText(controller->telemetryModeDescription(index));
    }
    applySliderColor(ui.telemetrySlider);

    if (!controller->feedbackProvider())
        return;
    if (ui.rawTelemetryButton->isChecked())
        ui.telemetryDetails->setPlainText(reportText(controller->telemetryIndexToMode(index)));
    else
        ui.telemetryDetails->setHtml(controller->telemetryModeDetails(index));
}

QString FeedbackConfigWidgetPrivate::reportText(Provider::TelemetryMode mode) const
{
    QByteArray report;
    // The report builder is a private slot of the provider, reached through its meta-object.
    QMetaObject::invokeMethod(controller->feedbackProvider(), "jsonData", Qt::DirectConnection,
                              Q_RETURN_ARG(QByteArray, report), Q_ARG(Vantora::Provider::TelemetryMode, mode));
    const char *bytes = report.constData();
    return QString::fromUtf8(bytes, qsizetype(qstrnlen(bytes, size_t(report.size()))));
}

void FeedbackConfigWidgetPrivate::surveySliderChanged()
{
    if (!controller->feedbackProvider())
        return;
    ui.surveyLabel->setText(controller->surveyModeDescription(ui.surveySlider->value()));
    applySliderColor(ui.surveySlider);
}

void FeedbackConfigWidgetPrivate::applySliderColor(QSlider *slider)
{
    const double ratio = slider->maximum() > 0 ? double(slider->value()) / slider->maximum() : 0.0;
    const auto channel = [](double share) { return int(255 * std::clamp(share, 0.0, 1.0)); };
    QColor color(channel(2 - 2 * ratio), channel(2 * ratio), 0);

    if (QApplication::palette().color(QPalette::Base).lightness() > lightBaseLightness)
        color = color.lighter(shadeFactor);
    else
        color = color.darker(shadeFactor);

    QPalette palette = slider->palette();
    palette.setBrush(QPalette::Highlight, QBrush(color));
    slider->setPalette(palette);
}

void FeedbackConfigWidgetPrivate::showAuditLog()
{
    if (auditLogController->hasLogEntries()) {
        // On the heap and watched: the widget may go away while the dialog runs.
        QPointer<AuditLogBrowserDialog> dialog = new AuditLogBrowserDialog(q);
        dialog->setUiController(auditLogController);
        dialog->exec();
        delete dialog;
    } else {
        QMessageBox::information(q, QString(), FeedbackConfigWidget::tr("No data has been sent at this point."));
    }
}

void FeedbackConfigWidgetPrivate::placeRawTelemetryButton()
{
    QTextBrowser *browser = ui.telemetryDetails;
    QPushButton *button = ui.rawTelemetryButton;
    const QStyle *style = q->style();
    const QScrollBar *scrollBar = browser->verticalScrollBar();
    const int x = browser->width() - button->width() - style->pixelMetric(QStyle::PM_LayoutRightMargin)
                  - (scrollBar->isVisible() ? scrollBar->width() : 0);
    const int y = browser->height() - button->height() - style->pixelMetric(QStyle::PM_LayoutBottomMargin);
    button->move(x, y);
}

/*!
    \class Vantora::FeedbackConfigWidget
    \inmodule MireloWidgets
    \inheaderfile MireloWidgets/feedbackconfigwidget.h
    \ingroup mirelo-widgets
    \brief Lets the user choose how much to share and how often to be asked for surveys.

    The widget shows two sliders, one over the telemetry modes the provider's data
    sources use and one over the three survey choices, and explains the chosen mode in
    words. Below the explanation it lists what the chosen mode would share; the button
    in the list's corner switches to the raw report, exactly as it would be sent. A link
    opens the data sent so far, from the audit log.

    \if defined(widgetimages)
    \image configwidget-detailed-en.png The widget with a detailed telemetry mode chosen
    \endif

    The widget only collects the choice: its owner reads telemetryMode() and
    surveyInterval() and applies them to the provider, as FeedbackConfigDialog does when
    the user accepts it.

    \snippet snippets/widgets.cpp widget

    The widget is disabled until a provider is set. Its texts and mappings come from a
    FeedbackConfigUiController.

    \sa FeedbackConfigDialog
*/

/*!
    Creates the widget with the given \a parent. It is disabled until
    setFeedbackProvider() gives it a provider.
*/

FeedbackConfigWidget::FeedbackConfigWidget(QWidget *parent)
    : QWidget(parent)
    , d(new FeedbackConfigWidgetPrivate(this))
{
    d->controller = new FeedbackConfigUiController(this);
    d->ui.setupUi(this);
    d->ui.noTelemetryLabel->setText(d->controller->telemetryModeDescription(0));

    connect(d->ui.telemetrySlider, &QSlider::valueChanged, this, [this] { d->telemetrySliderChanged(); });
    connect(d->ui.telemetrySlider, &QSlider::valueChanged, this, &FeedbackConfigWidget::configurationChanged);
    connect(d->ui.surveySlider, &QSlider::valueChanged, this, [this] { d->surveySliderChanged(); });
    connect(d->ui.surveySlider, &QSlider::valueChanged, this, &FeedbackConfigWidget::configurationChanged);

    // The button floats over the details browser; the filter keeps it in the corner.
    d->ui.rawTelemetryButton->setParent(d->ui.telemetryDetails);
    d->ui.rawTelemetryButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    d->ui.rawTelemetryButton->adjustSize();
    d->ui.rawTelemetryButton->show();
    d->ui.telemetryDetails->installEventFilter(this);
    connect(d->ui.rawTelemetryButton, &QPushButton::toggled, this, [this] { d->telemetrySliderChanged(); });

    d->auditLogController = new AuditLogUiController(this);
    connect(d->ui.auditLogLabel, &QLabel::linkActivated, this, [this] { d->showAuditLog(); });

    setEnabled(false);
}

/*!
    Destroys the widget. The provider is not owned.
*/

FeedbackConfigWidget::~FeedbackConfigWidget()
{
    // The browser outlives the private object while QWidget tears the children down.
    d->ui.telemetryDetails->removeEventFilter(this);
    delete d;
}

/*!
    Returns the provider whose settings the widget shows, or \c nullptr.
    \sa setFeedbackProvider()
*/

Provider *FeedbackConfigWidget::feedbackProvider() const
{
    return d->controller->feedbackProvider();
}

/*!
    Shows the settings of \a provider: the sliders move to its telemetry mode and survey
    interval, and the widget is enabled. Set it after the application has registered its
    data sources, since the offered modes are those the sources use. With a null
    provider the widget is disabled.
    \sa feedbackProvider()
*/

void FeedbackConfigWidget::setFeedbackProvider(Provider *provider)
{
    d->controller->setFeedbackProvider(provider);
    disconnect(d->providerDestroyed);
    if (provider) {
        // A provider destroyed while shown leaves the widget disabled, as without one.
        d->providerDestroyed = connect(provider, &QObject::destroyed, this, [this] { setFeedbackProvider(nullptr); });

        const int modeCount = d->controller->telemetryModeCount();
        d->ui.telemetrySlider->setEnabled(modeCount > 1);
        d->ui.telemetryStack->setEnabled(modeCount > 1);
        if (modeCount >= 2)
            d->ui.telemetrySlider->setMaximum(modeCount - 1);
        d->ui.telemetrySlider->setValue(d->controller->telemetryModeToIndex(provider->telemetryMode()));
        d->ui.surveySlider->setValue(d->controller->surveyIntervalToIndex(provider->surveyInterval()));
        d->surveySliderChanged();
    }
    setEnabled(provider != nullptr);
}

/*!
    Returns the telemetry mode the user chose.
*/

Provider::TelemetryMode FeedbackConfigWidget::telemetryMode() const
{
    return d->controller->telemetryIndexToMode(d->ui.telemetrySlider->value());
}

/*!
    Returns the survey interval, in days, the user chose: -1 for no surveys, 90 for at
    most one survey a quarter, 0 for every survey.
*/

int FeedbackConfigWidget::surveyInterval() const
{
    return d->controller->surveyIndexToInterval(d->ui.surveySlider->value());
}

/*!
    \reimp
    Keeps the raw-report button in the corner of the list of what is shared.
*/

bool FeedbackConfigWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->ui.telemetryDetails)
        d->placeRawTelemetryButton();
    return QWidget::eventFilter(watched, event);
}

/*!
    \fn void Vantora::FeedbackConfigWidget::configurationChanged()

    The user moved one of the sliders; telemetryMode() and surveyInterval() give the new
    choice.
*/
