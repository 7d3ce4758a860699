// Placeholder until the line view lands: shows the lines, nothing more.
#include "view/orvdl_view.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "document/orvdl_doc.h"

struct COrvdlView::Impl {
    COrvdlDoc& document;
    QListWidget* list = nullptr;
};

COrvdlView::COrvdlView(COrvdlDoc& document, QWidget* parent)
    : QWidget(parent), m_impl(new Impl{document}) {
    auto* layout = new QVBoxLayout(this);
    m_impl->list = new QListWidget(this);
    layout->addWidget(m_impl->list);
    connect(&document, &COrvdlDoc::linesReplaced, this, &COrvdlView::OnUpdate);
}

COrvdlView::~COrvdlView() {
    delete m_impl;
}

QAction* COrvdlView::Action(int) const {
    return nullptr;
}

void COrvdlView::OnUpdate() {
    m_impl->list->clear();
    for (const std::string& line : m_impl->document.m_lines)
        m_impl->list->addItem(QString::fromStdString(line));
}

void COrvdlView::AddCommandByName(const std::string&, bool) {}
void COrvdlView::InsertLines(const std::vector<std::string>&, bool) {}
void COrvdlView::ShowHelpString(std::uint32_t) {}
bool COrvdlView::LoadAndRun(const QString&) {
    return false;
}
bool COrvdlView::IsMacroRunning() const {
    return false;
}
void COrvdlView::StopRunningMacro() {}
void COrvdlView::ReloadColors() {}
void COrvdlView::ReloadFont() {}
QWidget* COrvdlView::FocusTarget() const {
    return m_impl->list;
}
int COrvdlView::CurrentLine() const {
    return m_impl->list->currentRow();
}
