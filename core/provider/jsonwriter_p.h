// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_JSONWRITER_P_H
#define MIRELOCORE_JSONWRITER_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

namespace Vantora {

/*! Writes the values reports hold as JSON text straight from the QVariant, byte for byte
 *  as QJsonDocument::toJson(QJsonDocument::Indented) writes the QJsonValue that Qt's
 *  conversion makes of them, without building that value first.
 */
class MIRELOCORE_AUTOTEST_EXPORT JsonWriter
{
public:
    //! Starts with room for \a expectedSize bytes.
    explicit JsonWriter(qsizetype expectedSize);

    //! Whether write() takes \a value as it is: maps, lists, strings, bools, ints, long
    //! longs and doubles, all the way down.
    static bool isDirect(const QVariant &value);

    //! Appends \a value, nested \a depth levels deep; \a value isDirect() or is a QJsonValue
    //! holding an object or array.
    void write(const QVariant &value, int depth);
    //! Appends \a text as a quoted, escaped JSON string.
    void writeString(QStringView text);
    //! Appends \a text as it is.
    void writeRaw(const char *text, qsizetype size);
    template<qsizetype N>
    void writeRaw(const char (&text)[N])
    {
        writeRaw(text, N - 1);
    }
    //! Appends the indentation of a line \a depth levels deep.
    void writeIndent(int depth);

    //! The text written.
    QByteArray take();

private:
    //! Room for \a size more bytes at used.
    char *room(qsizetype size);
    void writeInteger(qint64 value);
    void writeDouble(double value);
    void writeMap(const QVariantMap &map, int depth);
    void writeList(const QVariantList &list, int depth);

    QByteArray buffer;
    qsizetype used = 0;
};

} // namespace Vantora

#endif
