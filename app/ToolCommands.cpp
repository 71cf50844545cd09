// The maintenance commands, the information page, the password change and
// the update link. Connected to their entries; they do nothing yet.
#include "app/MainWindow.h"

namespace app {

void TForm1::N13Click() {}

void TForm1::N16Click() {}

void TForm1::N17Click() {}

void TForm1::N6Click() {}

void TForm1::N5Click() {}

void TForm1::N7Click() {}

void TForm1::N11Click() {}

}  // namespace app
