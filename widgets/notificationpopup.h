// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_NOTIFICATIONPOPUP_H
#define MIRELOWIDGETS_NOTIFICATIONPOPUP_H

#include <MireloWidgets/mirelowidgets_export.h>

#include <QtWidgets/QWidget>

namespace Vantora {

class NotificationPopupPrivate;
class Provider;

/*! Invites the user to take part, inside one of the application's windows (its parent):
 *  when the provider asks to encourage the user it offers the feedback settings, when it
 *  announces a survey it offers the survey. It slides in at the parent's bottom right
 *  corner (bottom left for right-to-left layouts) and follows the parent's size.
 */
class MIRELOWIDGETS_EXPORT NotificationPopup : public QWidget
{
    Q_OBJECT
public:
    //! \a parent is the window to sit in; without one the popup is never shown.
    explicit NotificationPopup(QWidget *parent = nullptr);
    ~NotificationPopup() override;

    void setFeedbackProvider(Provider *provider);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class NotificationPopupPrivate;
    NotificationPopupPrivate *const d;
};

} // namespace Vantora

#endif
