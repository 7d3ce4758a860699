#pragma once
// CDlgPropertySheet: "Orvandel Settings", the five option pages. Opening
// reads every value from the settings; OK writes them all, hands the log
// names to the engine and reloads the editor's colours; Cancel writes
// nothing (the Editor page's "Fonts..." stores the font at once).
#include <QDialog>
#include <array>

#include "options/options_values.h"

class COptionsPage;
class QTabWidget;

class CDlgPropertySheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr std::size_t kPageCount = 5;

    explicit CDlgPropertySheet(QWidget* parent);

    int exec() override;
    void accept() override;
    QTabWidget& Tabs() const { return *m_tabs; }

  private:
    QTabWidget* m_tabs = nullptr;
    std::array<COptionsPage*, kPageCount> m_pages{};
    OptionsValues m_values;
};
