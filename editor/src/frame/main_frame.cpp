#include "frame/main_frame.h"

#include <QSplitter>
#include <QTreeWidget>

#include "document/orvdl_doc.h"
#include "view/orvdl_view.h"

struct CMainFrame::Impl {
    COrvdlDoc& document;
    COrvdlView* view = nullptr;
};

CMainFrame::CMainFrame(COrvdlDoc& document) : m_impl(new Impl{document}) {
    auto* splitter = new QSplitter(this);
    splitter->addWidget(new QTreeWidget(splitter));
    m_impl->view = new COrvdlView(document, splitter);
    splitter->addWidget(m_impl->view);
    setCentralWidget(splitter);
}

CMainFrame::~CMainFrame() = default;

COrvdlView& CMainFrame::View() const {
    return *m_impl->view;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    return m_impl->document.OnOpenDocument(path, nullptr);
}
