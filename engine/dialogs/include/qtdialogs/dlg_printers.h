#pragma once
// Chooses a printer from a one-column list headed "Printers".
#include <string>
#include <vector>

#include "qtdialogs/pick_one_dialog.h"

class QTreeWidget;

class CDlgPrinters final : public CPickOneDialog {
  public:
    explicit CDlgPrinters(const std::string& caption, QWidget* parent = nullptr);
    // `preselected`: the row of the default printer, selected at the start
    // (-1: none).
    void SetPrinters(const std::vector<std::string>& printers, int preselected);

  private:
    QTreeWidget* m_tree;
};
