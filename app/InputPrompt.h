// ShowInputPrompt: the one small modal dialog through which commands ask for
// one line of text (a password, a new password, a new table name). The
// window is built anew at each call, sized from the metrics of its font,
// shown modally and destroyed before the call returns.
#pragma once

#include <QChar>
#include <QString>

namespace app {

// The mask character that shows the typed text in the clear.
inline constexpr QChar kNoMask = u'n';

// Returns true when the dialog is closed with its OK button, and then value
// holds the field's text (possibly empty). Cancel, Esc and the close box
// return false and leave value exactly as it was. An empty prompt makes no
// hint line. The field takes at most 255 characters.
bool ShowInputPrompt(const QString& caption, const QString& prompt, QString& value, QChar mask);

}  // namespace app
