#pragma once
// "Constants": the engine's built-in variables with their values, to read.
#include "options/options_page.h"

class CPageConstants : public COptionsPage {
    Q_OBJECT

  public:
    explicit CPageConstants(QWidget* parent = nullptr);

    void Load(const OptionsValues&) override {}
    bool Store(OptionsValues&) override { return true; }
};
