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

SurveyInfo::SurveyInfo()
    : d(new SurveyInfoData)
{
}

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
    survey.setUuid(QUuid::fromString(obj.value(QLatin1String("uuid")).toString()));
    survey.setUrl(QUrl(obj.value(QLatin1String("url")).toString(), QUrl::TolerantMode));
    survey.setTarget(obj.value(QLatin1String("target")).toString());
    return survey;
}
