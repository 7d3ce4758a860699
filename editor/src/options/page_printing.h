/*
 * Declares the page for the line-number and splash-screen checkboxes, both null until the
 * constructor builds them.
 */
#pragma once
// "Other": printing and start-up options.
#include "options/options_page.h"

class QCheckBox;

class CPagePrinting : public COptionsPage {
    Q_OBJECT

  public:
    explicit CPagePrinting(QWidget* parent = nullptr);

    void Load(const OptionsValues& values) override;
    bool Store(OptionsValues& values) override;

  private:
    QCheckBox* m_printLineNumbers = nullptr;
    QCheckBox* m_showSplashScreen = nullptr;
};
