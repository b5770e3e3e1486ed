// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/surveyinfo.h>

#include <QtCore/QJsonObject>
#include <QtCore/QSharedData>

namespace Vantora {

class SurveyInfoData : public QSharedData
{
public:
    QUuid uuid;
    QUrl url;
    QString target;
};

} // namespace Vantora

using namespace Vantora;

namespace {

// QUuid::fromString also takes a text with one brace only or with anything after the
// UUID; an offer's identity must be exactly the five groups, braced or not.
QUuid uuidFromText(const QString &text)
{
    const bool braced = text.size() == 38 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'));
    if (!braced && (text.size() != 36 || text.startsWith(QLatin1Char('{'))))
        return QUuid();
    return QUuid::fromString(text);
}

} // namespace

SurveyInfo::SurveyInfo()
    : d(new SurveyInfoData)
{}

SurveyInfo::SurveyInfo(const SurveyInfo &other) = default;
SurveyInfo &SurveyInfo::operator=(const SurveyInfo &other) = default;
SurveyInfo::~SurveyInfo() = default;

bool SurveyInfo::isValid() const
{
    return !d->uuid.isNull() && d->url.isValid();
}

QUuid SurveyInfo::uuid() const
{
    return d->uuid;
}

void SurveyInfo::setUuid(const QUuid &id)
{
    d->uuid = id;
}

QUrl SurveyInfo::url() const
{
    return d->url;
}

void SurveyInfo::setUrl(const QUrl &url)
{
    d->url = url;
}

QString SurveyInfo::target() const
{
    return d->target;
}

void SurveyInfo::setTarget(const QString &target)
{
    d->target = target;
}

SurveyInfo SurveyInfo::fromJson(const QJsonObject &obj)
{
    SurveyInfo survey;
    survey.setUuid(uuidFromText(obj.value(QLatin1String("uuid")).toString()));
    survey.setUrl(QUrl(obj.value(QLatin1String("url")).toString(), QUrl::TolerantMode));
    survey.setTarget(obj.value(QLatin1String("target")).toString());
    return survey;
}
