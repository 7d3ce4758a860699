#pragma once
// Small painted icons for the toolbar buttons that add a command: the
// command's initials on a tinted tile, so that each button tells its
// command apart without an image file per command.
#include <QIcon>
#include <QString>

QIcon CommandIcon(const QString& commandName);
