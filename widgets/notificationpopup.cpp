// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/notificationpopup.h>

#include "logging_p.h"
#include "notificationpopup_p.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QStyle>

using namespace Vantora;

namespace {

constexpr int slideInDuration = 100; // ms

//! Whether \a url is a web page, the only kind of survey address opened: the address comes
//! from the feedback server, and another scheme could open a local file or start a program.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
               || scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

} // namespace

NotificationPopupPrivate::NotificationPopupPrivate(NotificationPopup *q)
    : q(q)
{}

void NotificationPopupPrivate::showEncouragement()
{
    if (q->isVisible())
        return;
    survey = SurveyInfo();
    const QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty()) {
        ui.title->setText(NotificationPopup::tr("Help us make this application better!"));
        ui.message->setText(NotificationPopup::tr(
            "You can help us improve this application by sharing statistics and taking part in surveys."));
    } else {
        ui.title->setText(NotificationPopup::tr("Help us make %1 better!").arg(name));
        ui.message->setText(
            NotificationPopup::tr("You can help us improve %1 by sharing statistics and taking part in surveys.")
                .arg(name));
    }
    ui.actionButton->setText(NotificationPopup::tr("Contribute…", "@action:button"));
    showPopup();
}

void NotificationPopupPrivate::showSurvey(const SurveyInfo &info)
{
    if (q->isVisible())
        return;
    survey = info;
    const QString name = QGuiApplication::applicationDisplayName();
    ui.title->setText(NotificationPopup::tr("We are looking for your feedback!"));
    if (name.isEmpty())
        ui.message->setText(NotificationPopup::tr(
            "We would like a few minutes of your time to provide feedback about this application in a survey."));
    else
        ui.message->setText(
            NotificationPopup::tr("We would like a few minutes of your time to provide feedback about %1 in a survey.")
                .arg(name));
    ui.actionButton->setText(NotificationPopup::tr("Participate"));
    showPopup();
}

int NotificationPopupPrivate::horizontalPosition() const
{
    if (QGuiApplication::layoutDirection() != Qt::LeftToRight)
        return 0;
    return q->parentWidget()->width() - q->width();
}

void NotificationPopupPrivate::showPopup()
{
    QWidget *parent = q->parentWidget();
    if (!parent) {
        qCDebug(WidgetsLog) << "NotificationPopup has no parent widget to show in";
        return;
    }
    q->show();
    q->raise();
    q->resize(q->sizeHint());

    const QPoint start(horizontalPosition(), parent->height());
    q->move(start);
    if (!animation)
        animation = new QPropertyAnimation(q, "pos", q);
    animation->setStartValue(start);
    animation->setEndValue(QPoint(horizontalPosition(), parent->height() - q->height()));
    animation->setDuration(slideInDuration);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->start();

    ui.actionButton->setFocus(Qt::OtherFocusReason);
}

void NotificationPopupPrivate::hidePopup()
{
    if (animation)
        animation->stop();
    q->hide();
}

void NotificationPopupPrivate::triggerAction()
{
    if (survey.isValid()) {
        takeSurvey();
    } else {
        // Watched: the popup or the dialog may be destroyed while the dialog runs.
        QPointer<NotificationPopup> self = q;
        QPointer<FeedbackConfigDialog> dialog = new FeedbackConfigDialog(q);
        dialog->setFeedbackProvider(provider);
        dialog->exec();
        delete dialog;
        if (!self)
            return;
    }
    hidePopup();
}

void NotificationPopupPrivate::takeSurvey()
{
    const QUrl url = survey.url();
    if (!isWebAddress(url)) {
        qCWarning(WidgetsLog) << "Not opening a survey address that is not an http or https address:" << url;
        return;
    }
    QDesktopServices::openUrl(url);
    if (provider)
        provider->surveyCompleted(survey);
    else
        qCWarning(WidgetsLog) << "Survey taken after its provider was destroyed: its completion is not recorded";
}

void NotificationPopupPrivate::updatePosition()
{
    const QPoint target(horizontalPosition(), q->parentWidget()->height() - q->height());
    if (animation && animation->state() == QAbstractAnimation::Running)
        animation->setEndValue(target);
    else
        q->move(target);
}

/*!
    \class Vantora::NotificationPopup
    \inmodule MireloWidgets
    \inheaderfile MireloWidgets/notificationpopup.h
    \ingroup mirelo-widgets
    \brief Invites the user to take part, inside one of the application's windows.

    The popup is a child of one of the application's windows, its parent, and stays
    hidden until the provider asks for it:

    \list
    \li when the provider invites the user (Provider::showEncouragementMessage()), it
        offers to open the FeedbackConfigDialog;
    \li when the provider announces a survey (Provider::surveyAvailable()), it offers to
        open the survey in the web browser, and tells the provider that the survey was
        taken. Only \c http and \c https addresses are opened.
    \endlist

    It slides in from the bottom edge of its parent, sits in the bottom right corner
    (bottom left for right-to-left layouts) and follows the parent's size. The user
    dismisses it with its close button or the Escape key, or by taking the offer. While
    it is shown, further encouragements and surveys are not shown.

    \if defined(widgetimages)
    \image popup-encouragement-en.png The encouragement in the corner of a main window
    \endif

    \snippet snippets/widgets.cpp popup
*/

/*!
    Creates the popup, hidden, in the window \a parent. Without a parent the popup has
    nowhere to show, and a warning says so.
*/

NotificationPopup::NotificationPopup(QWidget *parent)
    : QWidget(parent)
    , d(new NotificationPopupPrivate(this))
{
    d->ui.setupUi(this);
    d->ui.frame->setAutoFillBackground(true);
    d->ui.closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    connect(d->ui.actionButton, &QPushButton::clicked, this, [this] { d->triggerAction(); });
    connect(d->ui.closeButton, &QPushButton::clicked, this, [this] { d->hidePopup(); });

    if (parent)
        parent->installEventFilter(this);
    else
        qCWarning(WidgetsLog) << "NotificationPopup created without a parent widget: it has nowhere to show";
    hide();
}

/*!
    Destroys the popup. The provider is not owned.
*/

NotificationPopup::~NotificationPopup()
{
    if (QWidget *parent = parentWidget())
        parent->removeEventFilter(this);
    delete d;
}

/*!
    Follows the encouragements and survey offers of \a provider, and no longer those of the
    provider set before.
*/

void NotificationPopup::setFeedbackProvider(Provider *provider)
{
    if (d->provider == provider)
        return;
    if (d->provider)
        disconnect(d->provider, nullptr, this, nullptr);
    d->provider = provider;
    if (!provider)
        return;
    connect(provider, &Provider::showEncouragementMessage, this, [this] { d->showEncouragement(); });
    connect(provider, &Provider::surveyAvailable, this, [this](const SurveyInfo &info) { d->showSurvey(info); });
}

/*!
    \reimp
    Keeps the popup in its corner while the parent changes its size.
*/

bool NotificationPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && isVisible())
        d->updatePosition();
    return QWidget::eventFilter(watched, event);
}

/*!
    \reimp
    Hides the popup when Escape is released.
*/

void NotificationPopup::keyReleaseEvent(QKeyEvent *event)
{
    if (isVisible() && event->key() == Qt::Key_Escape)
        d->hidePopup();
}
