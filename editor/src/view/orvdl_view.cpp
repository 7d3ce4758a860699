/*
 * Builds the macro view: the command actions, a row of tool buttons, the line list with its
 * context menu, and the help box, and keeps the help and the action states in step with the
 * selection. The constructor makes the model and the list first, then the actions, then the layout
 * (the buttons need the actions), then the connections, and reloads the model last. The public
 * methods mostly forward to Impl, which holds the shared state. Every change ends in AfterChange,
 * which updates the help, then the enabled states, then emits the current line.
 */
#include "view/orvdl_view.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor_settings.h"
#include "document/orvdl_doc.h"
#include "engine/macro.h"
#include "engine/macro_line.h"
#include "view/help_texts.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"
#include "view/orvdl_view_impl.h"
#include "view/view_commands.h"

namespace {

constexpr int kOuterMargin = 5;
constexpr int kHelpBoxHeight = 90;
constexpr int kHelpIconSize = 32;

// The buttons above the list, left to right.
constexpr int kButtonOrder[] = {
    kIdAddLine, kIdEditLine, kIdDeleteLine, kIdDuplicateLine, kIdUndoDelete,
    kIdMoveUp,  kIdMoveDown, kIdBlankLine,  kIdComment,       kIdUnindent,
    kIdIndent,  kIdTestLine, kIdRun,        kIdDumpVariables,
};

// The commands of the list's context menu.
constexpr int kSeparator = 0;
// Entries equal to kSeparator become menu separators; 0 is not among the command numbers, so it
// cannot collide with an action.
constexpr int kContextMenuOrder[] = {
    kIdAddLine,   kIdEditLine, kIdDeleteLine, kIdDuplicateLine, kIdUndoDelete,
    kSeparator,   kIdCut,      kIdCopy,       kIdPaste,         kSeparator,
    kIdMoveUp,    kIdMoveDown, kIdIndent,     kIdUnindent,      kIdComment,
    kIdBlankLine, kIdLabel,    kSeparator,    kIdManualEdit,    kIdExternalEditor,
    kSeparator,   kIdRun,      kIdTestLine,   kIdDumpVariables,
};

QFrame* ButtonRow(const std::map<int, QAction*>& actions, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (const int id : kButtonOrder) {
        auto* button = new QToolButton(frame);
        // at() throws if no action exists for the id; each id in kButtonOrder is in ViewCommands,
        // so CreateActions has made one. The button takes its icon, tooltip and enabled state from
        // the action.
        button->setDefaultAction(actions.at(id));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(false);
        // Names the button by its command number, e.g. "button32771" for Add Line, so a button can
        // be found by its id.
        button->setObjectName(QStringLiteral("button%1").arg(id));
        row->addWidget(button);
    }
    // The trailing stretch keeps the buttons packed to the left at any width.
    row->addStretch();
    return frame;
}

}  // namespace

// The order of the steps matters: the list needs the model, and BuildLayout looks up actions that
// CreateActions must already have made.
COrvdlView::COrvdlView(COrvdlDoc& document, QWidget* parent)
    : QWidget(parent), m_impl(new Impl(*this, document)) {
    m_impl->model = new MacroLineModel(document, this);
    m_impl->list = new CMacroListBox(*m_impl->model, this);
    m_impl->list->setObjectName(QStringLiteral("macroList"));
    m_impl->list->SetListFont(LoadViewFont());
    m_impl->CreateActions();
    m_impl->BuildLayout();
    m_impl->ConnectActions();
    connect(&document, &COrvdlDoc::linesReplaced, this, &COrvdlView::OnUpdate);
    ShowHelpString(kHelpWelcome);
    // With no selection yet, UpdateActions leaves the selection-dependent commands disabled.
    m_impl->model->Reload();
    m_impl->UpdateActions();
}

COrvdlView::~COrvdlView() {
    // Asks a running macro to stop before Impl, which holds the only pointer to it here, is
    // deleted.
    if (m_impl->running) m_impl->running->Stop();
    delete m_impl;
}

void COrvdlView::Impl::BuildLayout() {
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    layout->addWidget(ButtonRow(actions, &view));
    // A stretch factor of 1 gives all the spare height to the list; the help box has a fixed
    // 90-pixel height.
    layout->addWidget(list, 1);

    auto* help = new QGroupBox(QStringLiteral("Help"), &view);
    help->setFixedHeight(kHelpBoxHeight);
    auto* helpRow = new QHBoxLayout(help);
    auto* icon = new QLabel(help);
    icon->setPixmap(
        view.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kHelpIconSize));
    icon->setAlignment(Qt::AlignTop);
    helpText = new QPlainTextEdit(help);
    helpText->setObjectName(QStringLiteral("helpText"));
    helpText->setReadOnly(true);
    // ClickFocus keeps the help text out of the Tab order while still letting the user click in it
    // to select and copy text.
    helpText->setFocusPolicy(Qt::ClickFocus);
    helpRow->addWidget(icon);
    helpRow->addWidget(helpText, 1);
    layout->addWidget(help);

    // The position arrives in the list viewport's coordinates; ShowContextMenu maps it to global
    // coordinates.
    connect(list, &QWidget::customContextMenuRequested, &view,
            [this](const QPoint& at) { ShowContextMenu(at); });
    connect(list, &QAbstractItemView::doubleClicked, &view, [this] { EditLine(); });
    connect(list, &CMacroListBox::lineDropped, &view,
            [this](int from, int to) { LineDropped(from, to); });
    // The drop is forwarded unchanged as the view's own signal.
    connect(list, &CMacroListBox::catalogueItemDropped, &view, &COrvdlView::catalogueItemDropped);
    // The selection, not the current index: a click moves the current index
    // before it selects.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &view,
            [this] { AfterChange(); });
}

void COrvdlView::Impl::ShowContextMenu(const QPoint& position) {
    QMenu menu(&view);
    for (const int id : kContextMenuOrder) {
        if (id == kSeparator)
            menu.addSeparator();
        else
            menu.addAction(actions.at(id));
    }
    // The default action is drawn bold, marking Edit Line as the double-click command.
    menu.setDefaultAction(actions.at(kIdEditLine));
    // exec blocks until the menu closes; a chosen action fires its own handler, which is queued
    // for commands that open a window.
    menu.exec(list->viewport()->mapToGlobal(position));
}

int COrvdlView::Impl::Current() const {
    return list->SelectedLine();
}

void COrvdlView::Impl::Select(int row) {
    list->SelectLine(row);
}

// UpdateHelp runs first because it sets okToTest, which UpdateActions reads for Test Line.
void COrvdlView::Impl::AfterChange() {
    UpdateHelp();
    UpdateActions();
    emit view.currentLineChanged(Current());
}

void COrvdlView::Impl::UpdateHelp() {
    const int row = Current();
    // With no selection, both the help text and okToTest keep their previous values.
    if (row < 0) return;
    const CMacroCommand command(model->Lines()[static_cast<std::size_t>(row)], true);
    okToTest = command.IsOkToTest();
    view.ShowHelpString(command.GetHelpStringId());
}

// Unlike actions.at(), an unknown id gives null instead of throwing.
QAction* COrvdlView::Action(int commandId) const {
    const auto found = m_impl->actions.find(commandId);
    return found == m_impl->actions.end() ? nullptr : found->second;
}

void COrvdlView::OnUpdate() {
    m_impl->model->Reload();
    m_impl->list->UpdateBlockHighlight();
    // A reload always moves the selection back to the first line.
    m_impl->Select(0);
    m_impl->AfterChange();
}

void COrvdlView::AddCommandByName(const std::string& name, bool append) {
    m_impl->AddCommandByName(name, append);
}

void COrvdlView::InsertLines(const std::vector<std::string>& lines, bool append) {
    m_impl->InsertLines(lines, append);
}

void COrvdlView::ShowHelpString(std::uint32_t stringId) {
    m_impl->helpText->setPlainText(QString::fromStdString(HelpText(stringId)));
}

bool COrvdlView::IsMacroRunning() const {
    // running is non-null only while a run, test or dump is in progress.
    return m_impl->running != nullptr;
}

void COrvdlView::StopRunningMacro() {
    if (m_impl->running) m_impl->running->Stop();
}

void COrvdlView::ReloadColors() {
    LoadEditorColors();
    m_impl->list->viewport()->update();
}

void COrvdlView::ReloadFont() {
    m_impl->list->SetListFont(LoadViewFont());
}

QWidget* COrvdlView::FocusTarget() const {
    return m_impl->list;
}

int COrvdlView::CurrentLine() const {
    return m_impl->Current();
}
