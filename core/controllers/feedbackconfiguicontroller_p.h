// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_FEEDBACKCONFIGUICONTROLLER_P_H
#define MIRELOCORE_FEEDBACKCONFIGUICONTROLLER_P_H

#include <MireloCore/provider.h>

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

namespace Vantora {

class FeedbackConfigUiControllerPrivate
{
public:
    // Not owned; a QPointer so that a provider destroyed before the controller (as QML
    // may do) is never used.
    QPointer<Provider> provider;
    //! The offered modes, ascending.
    QList<Provider::TelemetryMode> telemetryModes;
    QString applicationName;
};

} // namespace Vantora

#endif
