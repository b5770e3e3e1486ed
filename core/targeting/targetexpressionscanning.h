#ifndef MIRELOCORE_TARGETEXPRESSIONSCANNING_H
#define MIRELOCORE_TARGETEXPRESSIONSCANNING_H

namespace Vantora {

//! What the scanner raises in place of ending the process; it never leaves the scanner's code.
struct TargetExpressionScannerFailure
{
    const char *message;
};

} // namespace Vantora

/*! Creates a scanner over a copy of \a length bytes at \a bytes into \a scanner, to be
 *  released with targetexpressionlex_destroy(). False, with no scanner, when memory runs out.
 */
bool targetExpressionScanBytes(const char *bytes, int length, void **scanner);

#endif
