#pragma once
// The commands of the macro view, by their command numbers (the numbers
// that menus, keys, buttons and the browser use).
#include <QKeySequence>
#include <QList>
#include <QString>

enum ViewCommandId : int {
    kIdAddLine = 32771,
    kIdEditLine = 32772,
    kIdDeleteLine = 32773,
    kIdMoveUp = 32774,
    kIdMoveDown = 32775,
    kIdComment = 32776,
    kIdBlankLine = 32777,
    kIdFont = 32778,
    kIdRun = 32779,
    kIdTestLine = 32780,
    kIdManualEdit = 32783,
    kIdLabel = 32827,
    kIdExternalEditor = 32855,
    kIdDumpVariables = 32857,
    kIdIndent = 32870,
    kIdUnindent = 32871,
    kIdDuplicateLine = 32905,
    kIdPrint = 57607,
    kIdCopy = 57634,
    kIdCut = 57635,
    kIdPaste = 57637,
    kIdUndoDelete = 57643,
};

// One view command as menus, keys and buttons show it.
struct ViewCommand {
    int id;
    const char* menuText;  // "&Add Line" (the key is shown by Qt)
    QList<QKeySequence> keys;
    const char* tooltip;  // empty: no button
};

// Every view command, in menu order.
const QList<ViewCommand>& ViewCommands();
