#pragma once
// Chooses one entry of a list of texts.
#include <string>
#include <vector>

#include "qtdialogs/pick_one_dialog.h"

class QListWidget;

class CDlgChooseFromList final : public CPickOneDialog {
  public:
    explicit CDlgChooseFromList(const std::string& caption, QWidget* parent = nullptr);
    void SetList(const std::vector<std::string>& items);

  private:
    QListWidget* m_list;
};
