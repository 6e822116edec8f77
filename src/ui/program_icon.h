#pragma once

#include <QIcon>

// The program's own icon (resources/icons), in the sizes the window frame and the about box use.
QIcon ProgramIcon();
