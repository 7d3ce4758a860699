#pragma once
// The icons of the view's buttons and commands: the style's own where one
// fits, else a small drawn sign.
#include <QIcon>

class QStyle;

// The icon of a view command (view_commands.h), or a null icon.
QIcon CommandIcon(int commandId, const QStyle& style);
// The Run button's icon while a macro runs.
QIcon StopIcon(const QStyle& style);
