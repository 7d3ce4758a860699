#pragma once
// The modal list of a macro's variables: "Variable" and "Value".
#include <QDialog>
#include <vector>

#include "engine/dialog_host.h"

class QTreeWidget;

class CDlgVariables final : public QDialog {
  public:
    explicit CDlgVariables(QWidget* parent = nullptr);
    void SetVariables(const std::vector<VariableRow>& variables);
    void DoModal();

  private:
    QTreeWidget* m_tree;
};
