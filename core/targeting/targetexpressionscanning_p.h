// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_TARGETEXPRESSIONSCANNING_P_H
#define MIRELOTARGETING_TARGETEXPRESSIONSCANNING_P_H

namespace Vantora {

// Shared by the target expression scanner, grammar and parser.

/*! What the scanner raises in place of ending the process on a fatal error; caught where
 *  a parse starts, so that it never reaches the application.
 */
struct TargetExpressionScannerFailure
{
    const char *message;
};

//! The one warning of a rejected target, naming the \a reason.
void warnRejectedTarget(const char *reason);

} // namespace Vantora

#endif
