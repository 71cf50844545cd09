// The record search (Button4Click, "查询"): the rows of the current table
// whose chosen column equals the typed key, bound as a parameter. It needs
// the result set; connected and doing nothing until the grid layer is in.
#include "app/main_window.h"

namespace app {

void TForm1::Button4Click() {}

}  // namespace app
