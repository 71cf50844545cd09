// The visual style "Sapphire Kamri": a Qt style sheet carried in the
// program as the resource named SAPPHIREKAMRI of type UISTYLE.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace app {

class Dialogs;

// The window's font: Tahoma with a character height of pixelSize pixels,
// falling back to a font that carries the Chinese captions.
QFont WindowFont(int pixelSize);

// The resource path of the program's style.
QString VisualStyleResource();

// Reads the style sheet at path and applies it to the whole application.
// Raises when the resource cannot be read; the look is then unchanged.
void ApplyVisualStyle(QApplication& application, const QString& path);

// Start-up's step: applies the style; on failure shows the error in the
// default error display and returns false, and start-up goes on with the
// default look.
bool TryApplyVisualStyle(QApplication& application, Dialogs& dialogs,
                         const QString& path = VisualStyleResource());

}  // namespace app
