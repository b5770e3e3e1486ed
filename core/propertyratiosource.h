// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PROPERTYRATIOSOURCE_H
#define MIRELOCORE_PROPERTYRATIOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

class QObject;

namespace Vantora {

class PropertyRatioSourcePrivate;

/*! Reports how the running time is shared among the values of one property of one object,
 *  such as the view mode or tool in use. The property needs a notification signal; the
 *  seconds between two changes go to the value that was current, and the totals are kept
 *  in the settings. Values can be reported under texts of the application's choice.
 */
class MIRELOCORE_EXPORT PropertyRatioSource : public AbstractDataSource
{
public:
    //! Watches \a propertyName of \a object (not owned); both may be set later instead.
    PropertyRatioSource(QObject *object, const char *propertyName, const QString &id);

    QObject *object() const;
    void setObject(QObject *object);

    QString propertyName() const;
    void setPropertyName(const QString &name);

    //! Reports \a value as \a text; a value without a mapping is reported as QVariant::toString().
    void addValueMapping(const QVariant &value, const QString &text);

    QString name() const override;
    void setName(const QString &name);

    QString description() const override;
    void setDescription(const QString &description);

    QVariant data() override;

protected:
    void loadImpl(QSettings *settings) override;
    void storeImpl(QSettings *settings) override;
    void resetImpl(QSettings *settings) override;

private:
    Q_DECLARE_PRIVATE(PropertyRatioSource)
};

} // namespace Vantora

#endif
