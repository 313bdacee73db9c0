#pragma once

#include <QIcon>

namespace server::ui {

// The program's icon, 32 x 32 pixels, drawn at run time: a receipt on a blue square.
QIcon ProgramIcon();

}  // namespace server::ui
