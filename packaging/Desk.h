#pragma once
#include <QString>

namespace packaging {

// The two windows share one desk: while one is open the other cannot open,
// and a start of it would end without a word. Started from the menu, that
// silence reads as a broken installation, so the launcher asks first.
//
// When the other program's window (not `program`'s own) is open, it is asked
// to come to the front with this start's activation token, and the returned
// message names it and says what to do; empty when it is not open.
QString otherWindowOpen(const QString& program);

} // namespace packaging
