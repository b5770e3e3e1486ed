/*
 * Defines the widgets' log category.
 */
#include "logging_p.h"

namespace Vantora {
// Debug messages stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(WidgetsLog, "org.nordra.Mirelo", QtInfoMsg)
}
