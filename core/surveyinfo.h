// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SURVEYINFO_H
#define MIRELOCORE_SURVEYINFO_H

#include <MireloCore/mirelocore_export.h>

#include <QtCore/QMetaType>
#include <QtCore/QSharedDataPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

class QJsonObject;

namespace Vantora {

class SurveyInfoData;

//! One survey offered by the feedback server: its identity, address and target.
class MIRELOCORE_EXPORT SurveyInfo
{
    Q_GADGET
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QString target READ target CONSTANT)
    Q_PROPERTY(QUuid uuid READ uuid CONSTANT)

public:
    SurveyInfo();
    SurveyInfo(const SurveyInfo &other);
    SurveyInfo &operator=(const SurveyInfo &other);
    ~SurveyInfo();

    //! A survey is valid when it has a UUID and a valid address.
    bool isValid() const;

    QUuid uuid() const;
    void setUuid(const QUuid &id);

    QUrl url() const;
    void setUrl(const QUrl &url);

    QString target() const;
    void setTarget(const QString &target);

    //! Reads an offer of the server's answer, tolerating missing or mistyped members.
    static SurveyInfo fromJson(const QJsonObject &obj);

private:
    QSharedDataPointer<SurveyInfoData> d;
};

} // namespace Vantora

Q_DECLARE_METATYPE(Vantora::SurveyInfo)

#endif
