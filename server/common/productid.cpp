// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "productid.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

bool mirelo::server::isValidProductId(std::string_view id)
{
    if (id.empty() || id.size() > 255)
        return false;
    for (const char c : id) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and all
        // non-ASCII identifiers would be refused.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '/')
            return false;
    }
    const QByteArray bytes(id.data(), qsizetype(id.size()));
    // Decoding replaces malformed bytes with U+FFFD, so a lone 0xFF comes back as three other
    // bytes and the comparison fails.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}
