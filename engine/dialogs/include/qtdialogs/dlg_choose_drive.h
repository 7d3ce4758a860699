#pragma once
// Chooses a drive from a list with the columns "Drive" and "Status".
#include <string>
#include <vector>

#include "engine/dialog_host.h"
#include "qtdialogs/pick_one_dialog.h"

class QTreeWidget;

class CDlgChooseDrive final : public CPickOneDialog {
  public:
    explicit CDlgChooseDrive(const std::string& caption, QWidget* parent = nullptr);
    void SetDrives(const std::vector<DriveRow>& drives);

  private:
    QTreeWidget* m_tree;
};
