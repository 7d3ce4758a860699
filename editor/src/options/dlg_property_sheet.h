#pragma once
// CDlgPropertySheet: "Orvandel Settings", the five option pages. Opening
// reads every value from the settings; OK writes them all, hands the log
// names to the engine and reloads the editor's colours; Cancel writes
// nothing (the Editor page's "Fonts..." stores the font at once).
#include <QDialog>
#include <array>
#include <cstdint>

#include "options/options_values.h"

class COptionsPage;
class QTabWidget;

class CDlgPropertySheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr std::size_t kPageCount = 5;
    static constexpr std::uint32_t kHelpContext = 18;

    explicit CDlgPropertySheet(QWidget* parent);

    int exec() override;
    void accept() override;
    QTabWidget& Tabs() const { return *m_tabs; }

  signals:
    // F1 or the Help button: the main window shows this help context.
    void helpRequested(std::uint32_t helpContext);

  private:
    QTabWidget* m_tabs = nullptr;
    std::array<COptionsPage*, kPageCount> m_pages{};
    OptionsValues m_values;
};
