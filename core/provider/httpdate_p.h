// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_HTTPDATE_P_H
#define MIRELOCORE_HTTPDATE_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

namespace Vantora {

/*! Reads an HTTP date in any of the three forms a recipient must accept (RFC 9110,
 *  5.6.7): "Sun, 06 Nov 1994 08:49:37 GMT", the obsolete "Sunday, 06-Nov-94 08:49:37
 *  GMT", whose two-digit year is the latest that is not more than 50 years after
 *  \a now, and asctime()'s "Sun Nov  6 08:49:37 1994"; also the other forms of an
 *  Internet Message Format date. Answers an invalid date-time for anything else.
 */
MIRELOCORE_AUTOTEST_EXPORT QDateTime parseHttpDate(const QByteArray &text, const QDateTime &now);

} // namespace Vantora

#endif
