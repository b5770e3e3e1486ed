// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PENDINGCATALOGS_P_H
#define MIRELOCORE_PENDINGCATALOGS_P_H

namespace Vantora {

/*! Loads the catalogs now when the library's start-up routine ran on another thread and
 *  left the loading to the application's thread, which has not come to it yet; on any
 *  other thread, or once loaded, it does nothing.
 *
 *  The QML engine loads plugins, and with them this library, on a thread of its own while
 *  the application's thread waits for the document: the objects whose texts a document
 *  shows are created before the application's thread handles its events, so they call
 *  this first to show those texts in the user's language.
 */
// Defined by the translation loader (translations/), called by the parts that show texts.
void loadPendingCatalogs();

} // namespace Vantora

#endif
