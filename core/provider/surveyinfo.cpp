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

/*!
    \class Vantora::SurveyInfo
    \inmodule MireloCore
    \inheaderfile MireloCore/surveyinfo.h
    \ingroup mirelo-core
    \ingroup shared
    \brief One survey offered by the feedback server: its identity, its address and its
    target.

    The provider reads each offer in the server's answer with fromJson() and announces
    the one it selects with Provider::surveyAvailable(). SurveyInfo is an implicitly
    shared value type: copies share their data until one of them is changed. It is
    registered with the meta-type system under the name "Vantora::SurveyInfo", and its
    read-only properties isValid, url, target and uuid can be read from QML.

    \sa Provider::surveyCompleted(), {Surveys and Targets}
*/

/*!
    \property Vantora::SurveyInfo::isValid
    \brief whether the survey has a UUID and a valid address.
*/

/*!
    \property Vantora::SurveyInfo::url
    \brief where the user takes the survey.
*/

/*!
    \property Vantora::SurveyInfo::target
    \brief the target expression that decides which installations are asked.

    Empty for every installation. The language is described in \l{Surveys and Targets}.
*/

/*!
    \property Vantora::SurveyInfo::uuid
    \brief the survey's identity.

    A completed survey is remembered by it and never offered again.
*/

/*!
    Creates an invalid survey: no UUID, no address, no target.
*/

SurveyInfo::SurveyInfo()
    : d(new SurveyInfoData)
{}

/*!
    Creates a copy of \a other; the two share their data until one is changed.
*/

SurveyInfo::SurveyInfo(const SurveyInfo &other) = default;
/*!
    Makes this survey a copy of \a other and returns a reference to it.
*/

SurveyInfo &SurveyInfo::operator=(const SurveyInfo &other) = default;
/*!
    Destroys the survey.
*/

SurveyInfo::~SurveyInfo() = default;

/*!
    Returns whether the survey has a UUID that is not null and a valid address (an empty
    address is not valid).
*/

bool SurveyInfo::isValid() const
{
    return !d->uuid.isNull() && d->url.isValid();
}

/*!
    Returns the survey's identity.
    \sa setUuid()
*/

QUuid SurveyInfo::uuid() const
{
    return d->uuid;
}

/*!
    Sets the survey's identity to \a id.
    \sa uuid()
*/

void SurveyInfo::setUuid(const QUuid &id)
{
    d->uuid = id;
}

/*!
    Returns the address where the user takes the survey.
    \sa setUrl()
*/

QUrl SurveyInfo::url() const
{
    return d->url;
}

/*!
    Sets the survey's address to \a url.
    \sa url()
*/

void SurveyInfo::setUrl(const QUrl &url)
{
    d->url = url;
}

/*!
    Returns the survey's target expression; empty for every installation.
    \sa setTarget()
*/

QString SurveyInfo::target() const
{
    return d->target;
}

/*!
    Sets the survey's target expression to \a target.
    \sa target()
*/

void SurveyInfo::setTarget(const QString &target)
{
    d->target = target;
}

/*!
    Returns the survey described by \a obj, one element of the \c surveys array of the
    server's answer.

    The member \c uuid is read as a UUID, with or without braces (a text that is no UUID
    gives the null UUID), \c url leniently as an address, and \c target as the target
    expression. Missing members, or members that are not strings, leave the field empty,
    so an offer without \c uuid or \c url is invalid.

    \code
    {"uuid": "3f8c2a4e-6b1d-4c57-9e0a-2d7f5b8c1e93",
     "url": "https://survey.example.org/editor",
     "target": "usageTime.value > 3600"}
    \endcode
*/

SurveyInfo SurveyInfo::fromJson(const QJsonObject &obj)
{
    SurveyInfo survey;
    survey.setUuid(uuidFromText(obj.value(QLatin1String("uuid")).toString()));
    survey.setUrl(QUrl(obj.value(QLatin1String("url")).toString(), QUrl::TolerantMode));
    survey.setTarget(obj.value(QLatin1String("target")).toString());
    return survey;
}
